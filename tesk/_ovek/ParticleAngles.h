// The angle keys of particle files: degrees in the file, radians kept within an interval at run time.
#pragma once

#include "tesk/core/VfsFwd.h"

namespace Ovek {

// Degrees to radians as the particle files convert them.
inline constexpr float kDegreesToRadians = 0.017453292f;

// The intervals an angle in degrees is kept in before it becomes radians.
struct AngleInterval
{
    float low;
    float high;
};
inline constexpr AngleInterval kSignedHalfTurn{-180.0f, 180.0f};
inline constexpr AngleInterval kFullTurn{0.0f, 360.0f};

// Reads (or writes) the attribute in degrees, absent 0. The held value is radians; with
// negated set it is held with the opposite sign. A null interval converts without wrapping.
void SerializeAngleAttr(VFS::IOArchive& ar, const char* name, float& radians,
                        const AngleInterval* interval, bool negated = false);

} // namespace Ovek

// Ovek::colour_range: a colour drawn channel by channel between two limits.
#pragma once

#include "tesk/core/Color.h"

namespace Ovek {

class colour_range {
public:
    colour_range() = default;
    // Per channel [c - m, c + m], clamped to 0..255.
    colour_range(const Color& colour, const Color& mutation);

    // Red, green, blue, then alpha, each a whole number on the particle generator.
    Color draw() const;

    const Color& low() const { return mLow; }
    const Color& high() const { return mHigh; }

private:
    Color mLow = kOpaqueBlack;
    Color mHigh = kOpaqueBlack;
};

} // namespace Ovek

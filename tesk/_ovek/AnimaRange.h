// Ovek::AnimaRange: the time range of an animation control with its two clamp modes.
#pragma once

#include "tesk/core/VfsFwd.h"

namespace Ovek {

// What happens when the time leaves the range on one side.
enum AnimaClampMode : int {
    AnimaClamp_None = 0,     // the time runs on outside the range
    AnimaClamp_Const = 1,    // held at the boundary; the control stops
    AnimaClamp_Looped = 2,   // wraps around into the range
    AnimaClamp_PingPong = 3, // runs back and forth through the range
    AnimaClamp_Once = 4,     // the control stops and jumps to the opposite boundary
};

// The names "None", "Const", "Looped", "PingPong", "Once"; unknown names read as "Once".
const VFS::EnumInfo& AnimaClampModeInfo();

struct AnimaClampResult
{
    float time;
    // 0 inside; otherwise negative below the range and positive above it (for wrapping
    // modes, the number of whole lengths the time was moved by).
    int side;
};

struct AnimaRange
{
    float start = 0;
    float end = 0;
    AnimaClampMode before = AnimaClamp_Const;
    AnimaClampMode after = AnimaClamp_Const;

    // Clamps t into [s, e] by the record's modes; the bounds themselves lie inside.
    AnimaClampResult clamp(float t, float s, float e) const;
    // Reads two tags in order, whatever their element names: "Looped , Const" then "0 , 1".
    bool serialize(VFS::IOArchive& ar);
};

} // namespace Ovek

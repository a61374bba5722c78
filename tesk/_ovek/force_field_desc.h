// Ovek::force_field_desc: one force region of a particle description, as its file gives it.
#pragma once

#include "tesk/core/TRect.h"
#include "tesk/core/VfsFwd.h"

namespace Ovek {

struct force_field_desc
{
    // Particles whose rounded position lies inside feel the force; 0 0 0 0 never acts.
    Fendle::TRect<int> region;
    float force = 0.0f;
    float forceMutation = 0.0f;
    // Radians, 0 up; written in degrees.
    float forceDirection = 0.0f;
    float forceDirectionMutation = 0.0f;

    // The attributes of one "Field" section, read or written.
    void serialize(VFS::IOArchive& ar);
};

} // namespace Ovek

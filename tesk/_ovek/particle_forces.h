// Ovek::particle_forces: gravity, drag and the force regions that act on particles.
#pragma once

#include "tesk/_ovek/direction_spread.h"
#include "tesk/_ovek/value_range.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/vector.h"

namespace Ovek {

// A force region as a definition holds it: a direction and a strength still to be drawn.
struct force_field
{
    Fendle::TRect<int> region;
    direction_spread direction;
    value_range strength;
};

// A force region as a running system holds it: drawn once, fixed for the system's life.
struct sampled_force
{
    Fendle::TRect<int> region;
    TVector2<float> force;
};

struct particle_forces
{
    TVector2<float> gravity;
    float airResistance = 0.0f;
    tesk::vector<sampled_force> sampled;
    tesk::vector<force_field> fields;

    particle_forces() = default;
    particle_forces(const particle_forces& other) { copy(other); }
    particle_forces& operator=(const particle_forces& other)
    {
        if (this != &other)
            copy(other);
        return *this;
    }

    // Gravity, drag and both lists, element by element.
    void copy(const particle_forces& other);
};

} // namespace Ovek

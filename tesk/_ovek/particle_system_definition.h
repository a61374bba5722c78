// Ovek::particle_system_definition: the compact runtime record that particle systems are made from.
#pragma once

#include "tesk/_ovek/colour_range.h"
#include "tesk/_ovek/direction_spread.h"
#include "tesk/_ovek/emitter_ref.h"
#include "tesk/_ovek/particle_forces.h"
#include "tesk/_ovek/value_range.h"

namespace Ovek {

class particle_system_desc;

// Copies clone the emitter shape (a running system may resize its own) and share the picture.
class particle_system_definition {
public:
    particle_system_definition() = default;
    particle_system_definition(const particle_system_definition& other) = default;
    particle_system_definition& operator=(const particle_system_definition&) = delete;
    ~particle_system_definition() = default;

    float startTimeShift = 0.0f;
    // Kept from the file; nothing draws in reverse.
    bool reverseDrawOrder = false;

    emitter_ref emitter;

    int maxParticles = 0;
    int minParticles = 0;
    float rate = 0.0f;
    value_range life;
    // Kept from the file; no emission depends on it.
    float velocityDependentRate = 0.0f;
    float squareDependentRate = 0.0f;

    value_range size;
    value_range grow;
    colour_range startColour;
    colour_range middleColour;
    colour_range endColour;
    value_range middlePoint;
    direction_spread direction;
    value_range speed;
    value_range normalAcc;
    value_range tangAcc;
    value_range phase;
    value_range rotationSpeed;
    value_range divergenceAmplX;
    value_range divergenceAmplY;
    value_range divergencePeriodX;
    value_range divergencePeriodY;
    value_range divergencePhaseX;
    value_range divergencePhaseY;
    value_range chaosAmplX;
    value_range chaosAmplY;
    value_range chaosPeriod;
    int animationMode = -1;
    value_range frameRate;
    bool speedOriented = false;
    // Kept from the file; no particle is ever flagged as off screen.
    bool dieOnOffscreen = true;

    particle_forces forces;
};

// Degrees are radians and vectors already; values with mutations become ranges; the
// emitter shape is made.
void BuildParticleDefinition(particle_system_definition& out, const particle_system_desc& desc);

} // namespace Ovek

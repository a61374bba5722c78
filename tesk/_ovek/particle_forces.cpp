// Ovek::particle_forces: gravity, drag and the force regions that act on particles.
#include "tesk/_ovek/particle_forces.h"

namespace Ovek {

void particle_forces::copy(const particle_forces& other)
{
    gravity = other.gravity;
    airResistance = other.airResistance;
    sampled.clear();
    for (const sampled_force& force : other.sampled)
        sampled.push_back(force);
    fields.clear();
    for (const force_field& field : other.fields)
        fields.push_back(field);
}

} // namespace Ovek

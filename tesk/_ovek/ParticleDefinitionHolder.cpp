// Shared holders of particle definitions: owning for definitions built from files, borrowing for the resource manager's.
#include "tesk/_ovek/ParticleDefinitionHolder.h"

namespace Ovek {

particle_definition_holder MakeOwnedDefinitionHolder(particle_system_definition* definition)
{
    // The shared_ptr constructor deletes the pointer itself when its control block
    // cannot be allocated.
    return particle_definition_holder(definition);
}

particle_definition_holder MakeBorrowedDefinitionHolder(particle_system_definition* definition)
{
    return particle_definition_holder(definition, [](particle_system_definition*) {});
}

} // namespace Ovek

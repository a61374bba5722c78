// Shared holders of particle definitions: owning for definitions built from files, borrowing for the resource manager's.
#pragma once

#include "tesk/_ovek/particle_system_definition.h"

#include <memory>

namespace Ovek {

using particle_definition_holder = std::shared_ptr<particle_system_definition>;

// Takes the new definition: the last holder destroys it. When the holder cannot be
// allocated the definition is destroyed and std::bad_alloc is thrown.
particle_definition_holder MakeOwnedDefinitionHolder(particle_system_definition* definition);
// A holder of a definition owned elsewhere; it never destroys it.
particle_definition_holder MakeBorrowedDefinitionHolder(particle_system_definition* definition);

} // namespace Ovek

// Ovek::LoadParticleSystemDesc: reads a "ParticleSystem" file into a particle description.
#pragma once

#include "tesk/core/VfsFwd.h"

namespace Ovek {

class particle_system_desc;

// The root "ParticleSystem" holds an optional "Resources" section and then "Params".
// False for a missing root, a first child other than those two, a resource section that
// does not read, or "Resources" without "Params"; keys read before a failure stay.
bool LoadParticleSystemDesc(VFS::LoaderXml& ar, particle_system_desc& desc);

} // namespace Ovek

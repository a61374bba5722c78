// PSystemRef: how a game object names its particle effect, by resource id or by file, and the definition it resolves to.
#pragma once

#include "tesk/_ovek/ParticleDefinitionHolder.h"
#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

class PSystemRef {
public:
    // True when a definition is held afterwards. A resource id is looked up in the resource
    // manager (loaded entries only, not owned); otherwise the file path + ".xml" is read,
    // else the same name under the base folder, and a definition is built from it (owned).
    // A file that is missing or does not read gives the defaults.
    // A resource id that the manager does not declare, and a file that is in neither place,
    // are told as names in namedIn (the content file that names them, at line: 0 when
    // unknown) that name nothing.
    bool Resolve(const tesk::vfs::Path& baseFolder, const tesk::vfs::Path& namedIn = tesk::vfs::Path(), int line = 0);

    nstd::string mResourceId;
    nstd::string mFilePath;
    Ovek::particle_system_definition* mDefinition = nullptr;
    Ovek::particle_definition_holder mHolder;
};

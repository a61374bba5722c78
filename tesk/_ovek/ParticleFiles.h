// Particle definitions built from "ParticleSystem" files, for the resource manager and for game objects.
#pragma once

#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/core/Path.h"

#include <memory>

#include "tesk/_fendle/VfsResMap.h"

namespace Ovek {

// How a description file read.
enum class ParticleFileRead {
    kRead,
    kMissing,
    // Not XML: the XML reader has reported it (file, line and column).
    kMalformed,
    // XML, but without the root, or without "Params" after the resources.
    kIncomplete,
};

// Reads the description at the path (defaults for what is missing or does not read),
// optionally replaces its image id, binds its pictures in the scope {map, folder} and builds
// a definition. The file is opened once; how it read comes back in read.
std::unique_ptr<particle_system_definition> BuildDefinitionFromFile(const tesk::vfs::Path& path,
                                                                     const nstd::string& imageId,
                                                                     const VFS::ResScope& scope,
                                                                     ParticleFileRead& read);
// The same; readOk tells whether the file was found and read.
std::unique_ptr<particle_system_definition> BuildDefinitionFromFile(const tesk::vfs::Path& path,
                                                                     const nstd::string& imageId,
                                                                     const VFS::ResScope& scope, bool& readOk);

// Installs the resource manager's builder of "PSystem" entries; the game's start-up calls it.
void InstallParticleResources();

} // namespace Ovek

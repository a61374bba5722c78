// What game scripts may do to files: read through the virtual file system, write inside
// the user-data folder, and start no programs.
#pragma once

#include <squirrel.h>

#include "tesk/core/nstd_string.h"

namespace Sqwrap {

// The host path of a path inside the user-data folder: relative to it, or absolute and
// below it; joined through the contained join. False for anything else.
bool UserDataHostPath(const nstd::string& path, nstd::string& hostPath);

// The host path of `path` when it lies below the host folder `root`, joined through the
// contained join. False when it does not.
bool HostPathBelow(const nstd::string& root, const nstd::string& path, nstd::string& hostPath);

// Replaces, in the root table of vm, what the standard io and system libraries give a
// script over the host: "system" is removed; "remove" and "rename" take user-data paths;
// the class "file" opens for reading through the virtual file system and for writing
// inside the user-data folder; "dofile" and "loadfile" read through the virtual file
// system; "writeclosuretofile" writes inside the user-data folder. The libraries must be
// registered already; the script shell keeps them whole.
void SandboxStandardLibraries(HSQUIRRELVM vm);

} // namespace Sqwrap

// What game scripts may do to files: read through the virtual file system, write inside
// the scripts' own folder of the user-data folder, and start no programs.
#pragma once

#include <squirrel.h>

#include "tesk/core/nstd_string.h"

namespace Sqwrap {

// The folder of the user-data folder that game scripts write in ("scripts"): the players'
// profiles, saves and photos lie outside it.
constexpr const char* kScriptFolderName = "scripts";
// The host path of that folder; empty without application paths.
nstd::string ScriptFolder();

// The host path of a path inside the scripts' folder: relative to it, or absolute and below
// it; joined through the contained join. False for anything else. The folder is made when
// a path is given out.
bool ScriptFolderHostPath(const nstd::string& path, nstd::string& hostPath);

// The host path of `path` when it lies below the host folder `root`, joined through the
// contained join. False when it does not.
bool HostPathBelow(const nstd::string& root, const nstd::string& path, nstd::string& hostPath);

// Replaces, in the root table of vm, what the standard io and system libraries give a
// script over the host: "system" is removed; "remove" and "rename" take paths of the
// scripts' folder; the class "file" opens for reading through the virtual file system and
// for writing inside the scripts' folder; "dofile" and "loadfile" read through the virtual
// file system; "writeclosuretofile" writes inside the scripts' folder. The libraries must be
// registered already; the script shell keeps them whole.
void SandboxStandardLibraries(HSQUIRRELVM vm);

} // namespace Sqwrap

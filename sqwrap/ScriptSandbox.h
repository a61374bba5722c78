// What game scripts may do to files: read through the virtual file system, write inside
// the scripts' own folder of the user-data folder, and start no programs.
#pragma once

#include <squirrel.h>

#include <cstdint>

#include "tesk/core/nstd_string.h"

namespace Sqwrap {

// The folder of the user-data folder that game scripts write in ("scripts"): the players'
// profiles, saves and photos lie outside it.
constexpr const char* kScriptFolderName = "scripts";
// What the scripts may keep in that folder, the files they find there included: a write past
// these is a script error, so the players' saves beside it keep their room.
constexpr uint64_t kScriptFolderBytes = 16u << 20;
constexpr uint64_t kScriptFolderEntries = 512;
// The host path of that folder; empty without application paths.
nstd::string ScriptFolder();

// The host path of a path inside the scripts' folder: relative to it, or absolute and below
// it; joined through the contained join. False for anything else. The folders that lead to
// it are made when a file is written there, within the folder's bounds.
bool ScriptFolderHostPath(const nstd::string& path, nstd::string& hostPath);

enum class FolderWrite { Done, Failed, Full };
// Copies the host file to the host path inside the scripts' folder (made by
// ScriptFolderHostPath), with the folders that lead to it, when the folder's bounds leave room
// for it; Full, with nothing copied, when they do not.
FolderWrite CopyIntoScriptFolder(const nstd::string& hostFrom, const nstd::string& hostTo);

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

// Thin wrappers over the host's file and folder functions. They take engine paths
// ('\' or '/' separators, UTF-8) and report failure through their result only.
#pragma once

#include <string>

#include "tesk/core/nstd_string.h"

namespace tesk {

// The host form of an engine path: every '\' becomes '/'.
std::string ToHostPath(const char* path);

// Creates every folder along the path; false only for an empty path.
bool CreateFolders(const nstd::string& path);
bool DeleteFile(const nstd::string& path);
bool RemoveFolder(const nstd::string& path);
// Deletes a file, or a folder with everything below it. A symbolic link is removed
// itself and never followed. A missing path counts as deleted.
bool DeletePathRecursive(const nstd::string& path);
// The current folder in engine form ('\' separators); empty on failure.
nstd::string GetWorkingDir();
bool SetWorkingDir(const nstd::string& path);

} // namespace tesk

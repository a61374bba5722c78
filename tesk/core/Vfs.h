// The virtual file system: one namespace over zip packages and loose folders.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>

#include "tesk/core/Path.h"
#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

class MP;

// Creates the global file system once; later calls do nothing.
void Init();
// Destroys it: every source is closed and the index is emptied.
void Shutdown();
// The global file system, or null outside Init and Shutdown.
MP* Instance();

// The folder every relative mount name is taken under; the application paths set it.
void SetResourceFolder(const Path& folder);
const Path& ResourceFolder();

// Mounts every ".pak" file of the folder in ascending byte order of the names, so later
// ones override earlier ones; false when the folder does not exist.
bool MountDataPaks(const nstd::string& folder, const nstd::string& password);
// Mounts one package; false only when it exists but cannot be opened as a zip archive.
bool MountPak(const nstd::string& relativeName, const nstd::string& password);
// Names of the packages that could not be opened since Init, separated by ", "; empty
// when every package opened.
nstd::string RefusedPackages();
// Mounts a folder of loose files, which override package entries of the same path.
bool MountDataDirs(const nstd::string& folder);
// Lays a folder of the tree over the root namespace (localisation).
void AddOverlayRoot(const Path& path);

// Whether the name exists for these open flags; realPathOut receives the
// operating-system path when the source has one, else the looked-up name.
bool Resolve(const char* name, uint32_t flags, nstd::string* realPathOut = nullptr);
bool Resolve(const Path& path, uint32_t flags, nstd::string* realPathOut = nullptr);
// Whether the folder holds some file of the game's data (under the root or an overlay root);
// a native path is not looked at and counts as there.
bool FolderExists(const Path& path);
// The file as a shared input stream; empty when the name is not found.
std::shared_ptr<std::istream> Open(const char* name, uint32_t flags);
std::shared_ptr<std::istream> Open(const Path& path, uint32_t flags);
// An output file stream on a real path, opened with mode plus output; empty when the
// path is empty, the file exists but is not writable, or it cannot be opened.
std::shared_ptr<std::ofstream> OpenWrite(const Path& path, std::ios::openmode mode);

}  // namespace tesk::vfs

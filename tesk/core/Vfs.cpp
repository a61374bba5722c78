// The virtual file system: one namespace over zip packages and loose folders.
#include "tesk/core/Vfs.h"

#include <unistd.h>

#include "tesk/core/FileSystem.h"
#include "tesk/core/MP.h"
#include "tesk/core/Pak.h"

namespace tesk::vfs {

namespace {

// Holds null until Init fills it and again after Shutdown, so the functions below test Instance()
// before using it.
std::unique_ptr<MP>& Global()
{
    static std::unique_ptr<MP> mp;
    return mp;
}

Path& ResourceFolderStorage()
{
    static Path folder;
    return folder;
}

// The plain-name overloads receive only text and flags, so the Path overloads pass on that a path
// is native through this bit; the caller's other flags stay as they are.
uint32_t WithNativeFlag(const Path& path, uint32_t flags)
{
    return path.IsNative() ? flags | kOpenNative : flags;
}

}  // namespace

void Init()
{
    // Without this test a second Init would replace the live MP and drop everything mounted in it.
    if (!Global())
        Global() = std::make_unique<MP>();
}

void Shutdown()
{
    // The resource folder is kept in a separate static, so it outlasts this and still holds after
    // another Init.
    Global().reset();
}

MP* Instance()
{
    return Global().get();
}

void SetResourceFolder(const Path& folder)
{
    ResourceFolderStorage() = folder;
}

const Path& ResourceFolder()
{
    return ResourceFolderStorage();
}

bool MountDataPaks(const nstd::string& folder, const nstd::string& password)
{
    // Also false when Init has not run, as in the other mount calls.
    return Instance() && Instance()->MountDataPaks(folder, password);
}

bool MountPak(const nstd::string& relativeName, const nstd::string& password)
{
    return Instance() && Instance()->MountPak(relativeName, password);
}

nstd::string RefusedPackages()
{
    return Instance() ? Instance()->RefusedPackages() : nstd::string();
}

bool MountDataDirs(const nstd::string& folder)
{
    return Instance() && Instance()->MountDataDirs(folder);
}

void AddOverlayRoot(const Path& path)
{
    if (Instance())
        Instance()->AddOverlayRoot(path);
}

bool Resolve(const char* name, uint32_t flags, nstd::string* realPathOut)
{
    MP::Found found;
    if (!Instance() || !Instance()->Lookup(name, flags, found))
        return false;
    // An entry whose source has no real path, such as a UnzPak member, makes RealPath return
    // false; that case and a match without an entry both fall back to the found name.
    if (realPathOut && !(found.entry && found.entry->owner->RealPath(*found.entry, *realPathOut)))
        *realPathOut = nstd::string(found.name);
    return true;
}

bool Resolve(const Path& path, uint32_t flags, nstd::string* realPathOut)
{
    return Resolve(path.c_str(), WithNativeFlag(path, flags), realPathOut);
}

bool FolderExists(const Path& path)
{
    if (path.IsNative())
        return true;
    return Instance() && Instance()->HasFolder(path.Text());
}

std::shared_ptr<std::istream> Open(const char* name, uint32_t flags)
{
    MP::Found found;
    if (!Instance() || !Instance()->Lookup(name, flags, found))
        return nullptr;
    return Instance()->Open(found);
}

std::shared_ptr<std::istream> Open(const Path& path, uint32_t flags)
{
    return Open(path.c_str(), WithNativeFlag(path, flags));
}

std::shared_ptr<std::ofstream> OpenWrite(const Path& path, std::ios::openmode mode)
{
    if (path.empty())
        return nullptr;
    const std::string host = ToHostPath(path.c_str());
    // A missing file passes, since opening the stream may create it; only an existing file without
    // write permission is refused here.
    if (::access(host.c_str(), F_OK) == 0 && ::access(host.c_str(), W_OK) != 0)
        return nullptr;
    // With std::ios::binary alone the mode becomes binary plus out, which empties an existing
    // file; add app to keep its contents.
    auto stream = std::make_shared<std::ofstream>(host, mode | std::ios::out);
    if (!stream->is_open())
        return nullptr;
    return stream;
}

}  // namespace tesk::vfs

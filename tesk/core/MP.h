// The virtual file system's global object: mounted sources, folder tree, roots and index.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "tesk/core/FolderNode.h"
#include "tesk/core/Path.h"
#include "tesk/core/VfsIndex.h"
#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

class Pak;
struct PakEntry;

// Open flags. The low three bits are the access mode tested on real files.
constexpr uint32_t kOpenAccessMask = 0x07;
constexpr uint32_t kOpenRead = 0x04;
constexpr uint32_t kOpenWrite = 0x02;
constexpr uint32_t kOpenNative = 0x08;
constexpr uint32_t kOpenPakEntries = 0x10;
constexpr uint32_t kOpenRealFile = 0x20;

class MP
{
public:
    // Root 0 is the tree root; overlay roots take the indices after it.
    static constexpr unsigned kMaxRoots = 8;

    struct Found
    {
        const char* name = nullptr;       // the looked-up name, or the native path
        const PakEntry* entry = nullptr;  // null for a native path
    };

    MP();
    MP(const MP&) = delete;
    MP& operator=(const MP&) = delete;
    ~MP();

    bool MountDataPaks(const nstd::string& folder, const nstd::string& password);
    bool MountPak(const nstd::string& relativeName, const nstd::string& password);
    bool MountDataDirs(const nstd::string& folder);
    void AddOverlayRoot(const Path& path);

    bool Lookup(const char* name, uint32_t flags, Found& out) const;
    // Whether some file lies below the folder of that path, under the root or an overlay root.
    bool HasFolder(const nstd::string& path);
    std::shared_ptr<std::istream> Open(const Found& found) const;

    // Links a file of a source into the folder tree and registers it under root 0.
    void RegisterFile(PakEntry& entry, const nstd::string& relativePath);

    unsigned RootCount() const { return mRootCount; }
    // Names of the packages that could not be opened, separated by ", ".
    const nstd::string& RefusedPackages() const { return mRefused; }

private:
    void RegisterBelow(FolderNode& folder, const nstd::string& prefix, unsigned root);
    FolderNode* FindFolder(const nstd::string& path);
    void AddSource(std::unique_ptr<Pak> source);

    Pak* mSources = nullptr;  // newest first
    FolderNode mTree;
    FolderNode* mRoots[kMaxRoots] = {};
    unsigned mRootCount = 1;
    VfsIndex mIndex;
    nstd::string mRefused;
};

// The host path of a name below the resource folder.
std::string HostPathUnderResources(const nstd::string& relative);
// Writes one log line about a damaged or refused package, folder or member.
void LogPakProblem(const nstd::string& sourceName, const char* problem, const char* memberName);

}  // namespace tesk::vfs

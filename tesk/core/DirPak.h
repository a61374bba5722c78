// A folder of loose files mounted as a source of the virtual file system.
#pragma once

#include <memory>
#include <string>

#include "tesk/core/Pak.h"
#include "tesk/core/Path.h"

namespace tesk::vfs {

class MP;

class DirPak : public Pak
{
public:
    struct Entry : PakEntry
    {
        std::string relative;  // host path below the mounted folder, spelled as on disk
    };

    // Lists every file below the folder; null when it is not a folder. Symbolic links
    // that lead outside the folder and folder links that loop back are skipped (logged).
    static std::unique_ptr<DirPak> Create(const nstd::string& name, const Path& folder, Pak* next);

    // Registers every listed file under its path relative to the mounted folder.
    void RegisterAll(MP& mp);

    std::shared_ptr<std::istream> OpenEntry(const PakEntry& entry) override;
    bool RealPath(const PakEntry& entry, nstd::string& out) const override;

    size_t FileCount() const { return mCount; }
    ~DirPak() override;

private:
    DirPak(const nstd::string& name, const Path& folder, std::string hostFolder, std::string realFolder, Pak* next);

    Path mFolder;             // the mounted folder in engine form
    std::string mHostFolder;  // the same in host form, with a trailing '/'
    std::string mRealFolder;  // the same with every symbolic link resolved
    int mFolderFd = -1;       // the mounted folder, opened for lookups below it
    size_t mCount = 0;
    std::unique_ptr<Entry[]> mEntries;
};

}  // namespace tesk::vfs

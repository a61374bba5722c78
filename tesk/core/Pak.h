// Base of every source mounted into the virtual file system, and its entry record.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>

#include "tesk/core/nstd_string.h"

namespace tesk::vfs {

struct FolderNode;
class Pak;

// One registered file of a source, linked into the folder that lists it.
struct PakEntry
{
    FolderNode* folder = nullptr;  // null while the entry is not registered
    nstd::string name;             // the file's name inside its folder
    PakEntry* next = nullptr;      // next file of the same folder
    PakEntry* prev = nullptr;      // previous file of the same folder, null for the first
    Pak* owner = nullptr;
};

// A mounted source; all sources form one chain, newest first.
class Pak
{
public:
    Pak(const nstd::string& name, uint32_t requiredMask, uint32_t excludedMask, Pak* next);
    Pak(const Pak&) = delete;
    Pak& operator=(const Pak&) = delete;

    // The entry's bytes as an input stream; empty when they cannot be read.
    virtual std::shared_ptr<std::istream> OpenEntry(const PakEntry& entry) = 0;
    // The operating-system path of the entry when the source has one.
    virtual bool RealPath(const PakEntry& entry, nstd::string& out) const = 0;
    virtual ~Pak();

    // Whether an entry of this source is visible to a lookup with these open flags.
    bool Admits(uint32_t flags) const
    {
        return (flags & mRequiredMask) == mRequiredMask && (flags & mExcludedMask) == 0;
    }

    const nstd::string& Name() const { return mName; }
    Pak* Next() const { return mNext; }

private:
    nstd::string mName;
    Pak* mNext;
    uint32_t mRequiredMask;
    uint32_t mExcludedMask;
};

}  // namespace tesk::vfs

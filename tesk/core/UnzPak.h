// A zip package mounted as a source of the virtual file system (read through minizip).
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tesk/core/Pak.h"

namespace tesk::vfs {

class MP;

class UnzPak : public Pak
{
public:
    // Package entries need open flag 0x10 and are hidden from writes (0x02) and from
    // callers that need a real file (0x20).
    static constexpr uint32_t kRequiredMask = 0x10;
    static constexpr uint32_t kExcludedMask = 0x22;

    struct Entry : PakEntry
    {
        unz64_file_pos position{};  // where the archive library finds the member again
        uint64_t size = 0;          // uncompressed size in bytes
        uint64_t packedSize = 0;    // stored size, with the encryption header if any
        uint32_t crc = 0;
        uint32_t dosDate = 0;
        uint16_t flags = 0;  // general-purpose bits; bit 0 marks an encrypted member
        uint16_t method = 0;
    };

    // Opens the package at a host path; null (and a log line) when it is not a
    // readable zip archive. The process's working folder is never touched.
    static std::unique_ptr<UnzPak> Open(const nstd::string& name, const std::string& hostPath,
                                        const nstd::string& password, Pak* next);
    ~UnzPak() override;

    // Walks the central directory into the entry table and registers every member
    // that is safe to expose. False when the walk ended early on a damaged directory
    // (the members walked so far stay registered).
    bool ReadDirectory(MP& mp);

    std::shared_ptr<std::istream> OpenEntry(const PakEntry& entry) override;
    bool RealPath(const PakEntry& entry, nstd::string& out) const override;

    size_t EntryCount() const { return mCount; }
    // Entry i of the table, in archive order; registered entries have a folder.
    const Entry& EntryAt(size_t i) const { return mEntries[i]; }

    // The one lock around every read of a package member, shared by all packages.
    static std::recursive_mutex& ZipLock();

private:
    UnzPak(const nstd::string& name, unzFile zip, uint64_t fileSize, const nstd::string& password, Pak* next);

    void WalkMembers(MP& mp, bool& complete);
    // Whether the member may be registered; logs why not. cleanName gets the name
    // with "." components dropped and '\' separators.
    bool Acceptable(const char* memberName, const unz_file_info64& info, nstd::string& cleanName) const;
    bool ReadMember(const Entry& entry, char* buffer) const;
    // The system's minizip has no decryption: encrypted members are read raw,
    // decrypted here and inflated with zlib.
    bool ReadEncryptedMember(const Entry& entry, char* buffer) const;

    unzFile mZip;
    uint64_t mFileSize;
    nstd::string mPassword;
    size_t mCount = 0;
    size_t mCapacity = 0;
    std::unique_ptr<Entry[]> mEntries;
};

}  // namespace tesk::vfs

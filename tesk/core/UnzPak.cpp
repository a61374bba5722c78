// A zip package mounted as a source of the virtual file system (read through minizip).
#include "tesk/core/UnzPak.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/MP.h"
#include "tesk/core/ZipDecrypter.h"
#include "tesk/core/vfsstrstream.h"

namespace tesk::vfs {

namespace {

// Longest member name accepted; longer names would be cut and could alias others.
constexpr size_t kMaxNameBytes = 1024;
// A central-directory record takes at least 46 bytes, so a package of n bytes cannot
// hold more than n / 46 members, whatever its end record declares.
constexpr uint64_t kMinDirectoryRecordBytes = 46;
// Upper bound on the members of one package, far above any real content package.
constexpr uint64_t kMaxMembers = 1u << 20;
// Members are read whole into memory; nothing the game ships comes near this.
constexpr uint64_t kMaxMemberBytes = 512ull << 20;
// Deflate cannot expand its input by more than about 1032:1.
constexpr uint64_t kMaxDeflateRatio = 1032;
// minizip and zlib take an unsigned int per call; chunks stay well inside it.
constexpr uint64_t kChunkBytes = 1u << 30;

constexpr unsigned kMethodStored = 0;
constexpr unsigned kMethodDeflated = Z_DEFLATED;
// General-purpose flag bits of a member.
constexpr unsigned kEncryptedFlag = 0x1;
constexpr unsigned kTrailingSizesFlag = 0x8;

uint64_t HostFileSize(const std::string& hostPath)
{
    struct stat st
    {
    };
    return ::stat(hostPath.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool DeclaredSizesPlausible(const unz_file_info64& info, uint64_t packageSize)
{
    const uint64_t header = (info.flag & kEncryptedFlag) ? ZipDecrypter::kHeaderBytes : 0;
    if (info.compressed_size > packageSize)
        return false;
    if (info.compression_method == kMethodStored)
        return info.uncompressed_size + header == info.compressed_size;
    return info.uncompressed_size <= (info.compressed_size + 1) * kMaxDeflateRatio;
}

// Reads the open member until count bytes arrived or the data ends; the bytes read.
uint64_t ReadOpenMember(unzFile zip, void* buffer, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        const auto chunk = unsigned(std::min(count - done, kChunkBytes));
        const int got = unzReadCurrentFile(zip, static_cast<char*>(buffer) + done, chunk);
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    return done;
}

uint32_t Crc32Of(const char* bytes, uint64_t count)
{
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t done = 0; done < count;) {
        const auto chunk = uInt(std::min(count - done, kChunkBytes));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes + done), chunk);
        done += chunk;
    }
    return uint32_t(crc);
}

// Inflates raw deflate data; true only when it yields exactly size bytes and ends there.
bool InflateExactly(const unsigned char* packed, uint64_t packedSize, char* out, uint64_t size)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(packed);
    z.next_out = reinterpret_cast<Bytef*>(out);
    uint64_t inLeft = packedSize;
    uint64_t outLeft = size;
    int rc = Z_OK;
    // Z_BUF_ERROR ends the loop too: no progress is possible with what is left.
    while (rc == Z_OK) {
        if (z.avail_in == 0 && inLeft > 0) {
            z.avail_in = uInt(std::min(inLeft, kChunkBytes));
            inLeft -= z.avail_in;
        }
        if (z.avail_out == 0 && outLeft > 0) {
            z.avail_out = uInt(std::min(outLeft, kChunkBytes));
            outLeft -= z.avail_out;
        }
        rc = inflate(&z, Z_NO_FLUSH);
    }
    const bool whole = rc == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return whole;
}

}  // namespace

std::recursive_mutex& UnzPak::ZipLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<UnzPak> UnzPak::Open(const nstd::string& name, const std::string& hostPath,
                                     const nstd::string& password, Pak* next)
{
    unzFile zip = unzOpen64(hostPath.c_str());
    if (!zip) {
        LogPakProblem(name, "is not a readable zip package", nullptr);
        return nullptr;
    }
    return std::unique_ptr<UnzPak>(new UnzPak(name, zip, HostFileSize(hostPath), password, next));
}

UnzPak::UnzPak(const nstd::string& name, unzFile zip, uint64_t fileSize, const nstd::string& password, Pak* next)
    : Pak(name, kRequiredMask, kExcludedMask, next), mZip(zip), mFileSize(fileSize), mPassword(password)
{}

UnzPak::~UnzPak()
{
    std::lock_guard<std::recursive_mutex> lock(ZipLock());
    unzClose(mZip);
}

bool UnzPak::ReadDirectory(MP& mp)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(mZip, &global) != UNZ_OK) {
        LogPakProblem(Name(), "has an unreadable directory", nullptr);
        return false;
    }
    mCapacity =
        size_t(std::min<uint64_t>({global.number_entry, mFileSize / kMinDirectoryRecordBytes + 1, kMaxMembers}));
    if (mCapacity < global.number_entry)
        LogPakProblem(Name(), "declares more members than it can hold", nullptr);
    mEntries.reset(new Entry[mCapacity]);
    bool complete = true;
    WalkMembers(mp, complete);
    if (!complete)
        LogPakProblem(Name(), "has a damaged directory; members after the damage are ignored", nullptr);
    return complete;
}

void UnzPak::WalkMembers(MP& mp, bool& complete)
{
    char memberName[kMaxNameBytes + 1];
    int rc = mCapacity ? unzGoToFirstFile(mZip) : UNZ_END_OF_LIST_OF_FILE;
    while (rc == UNZ_OK && mCount < mCapacity) {
        unz_file_info64 info{};
        Entry& entry = mEntries[mCount];
        // The reader terminates the name only when it is shorter than the space given; a
        // longer one is cut, ends here and is refused by its declared length.
        memberName[kMaxNameBytes] = '\0';
        if (unzGetCurrentFileInfo64(mZip, &info, memberName, kMaxNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(mZip, &entry.position) != UNZ_OK) {
            complete = false;
            return;
        }
        ++mCount;
        entry.owner = this;
        entry.size = info.uncompressed_size;
        entry.packedSize = info.compressed_size;
        entry.crc = uint32_t(info.crc);
        entry.dosDate = uint32_t(info.dosDate);
        entry.flags = uint16_t(info.flag);
        entry.method = uint16_t(info.compression_method);
        nstd::string cleanName;
        // Folders and empty files take a slot but are never found.
        if (info.uncompressed_size > 0 && Acceptable(memberName, info, cleanName))
            mp.RegisterFile(entry, cleanName);
        rc = unzGoToNextFile(mZip);
    }
    if (rc != UNZ_OK && rc != UNZ_END_OF_LIST_OF_FILE)
        complete = false;
}

bool UnzPak::Acceptable(const char* memberName, const unz_file_info64& info, nstd::string& cleanName) const
{
    const char* problem = nullptr;
    Path clean;
    if (info.size_filename > kMaxNameBytes || std::strlen(memberName) != info.size_filename)
        problem = "has a member name that is too long or holds a NUL byte";
    else if (!ContainedJoin(Path(), memberName, clean))
        problem = "has a member name that would escape the package root";
    else if (info.compression_method != kMethodStored && info.compression_method != kMethodDeflated)
        problem = "has a member with an unsupported compression method";
    else if (info.uncompressed_size > kMaxMemberBytes || !DeclaredSizesPlausible(info, mFileSize))
        problem = "has a member whose declared sizes are impossible";
    if (problem) {
        LogPakProblem(Name(), problem, memberName);
        return false;
    }
    cleanName = clean.Text();
    return true;
}

std::shared_ptr<std::istream> UnzPak::OpenEntry(const PakEntry& pakEntry)
{
    const auto& entry = static_cast<const Entry&>(pakEntry);
    std::lock_guard<std::recursive_mutex> lock(ZipLock());
    if (entry.size == 0)
        return nullptr;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[entry.size]);
    if (!bytes || !ReadMember(entry, bytes.get())) {
        LogPakProblem(Name(), "has a member that cannot be read (damaged or truncated)", entry.name.c_str());
        return nullptr;
    }
    return std::make_shared<vfsstrstream>(std::move(bytes), size_t(entry.size));
}

bool UnzPak::ReadMember(const Entry& entry, char* buffer) const
{
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(mZip, &position) != UNZ_OK)
        return false;
    if ((entry.flags & kEncryptedFlag) && !mPassword.empty())
        return ReadEncryptedMember(entry, buffer);
    if (unzOpenCurrentFile(mZip) != UNZ_OK)
        return false;
    const uint64_t done = ReadOpenMember(mZip, buffer, entry.size);
    // Closing after the last byte checks the CRC; a mismatch is a damaged member.
    const int closed = unzCloseCurrentFile(mZip);
    return done == entry.size && closed == UNZ_OK;
}

bool UnzPak::ReadEncryptedMember(const Entry& entry, char* buffer) const
{
    int method = 0;
    int level = 0;
    const bool raw = true;
    if (entry.packedSize < ZipDecrypter::kHeaderBytes || unzOpenCurrentFile2(mZip, &method, &level, raw) != UNZ_OK)
        return false;
    std::unique_ptr<unsigned char[]> packed(new (std::nothrow) unsigned char[entry.packedSize]);
    const uint64_t done = packed ? ReadOpenMember(mZip, packed.get(), entry.packedSize) : 0;
    unzCloseCurrentFile(mZip);
    if (!packed || done != entry.packedSize)
        return false;

    ZipDecrypter(mPassword.c_str()).Decrypt(packed.get(), entry.packedSize);
    // The header's last byte repeats the CRC's top byte, or the time when sizes trail the data.
    const unsigned check = (entry.flags & kTrailingSizesFlag) ? (entry.dosDate >> 8) & 0xFF : entry.crc >> 24;
    if (packed[ZipDecrypter::kHeaderBytes - 1] != check)
        return false;
    const unsigned char* payload = packed.get() + ZipDecrypter::kHeaderBytes;
    const uint64_t payloadSize = entry.packedSize - ZipDecrypter::kHeaderBytes;
    if (entry.method == kMethodStored) {
        if (payloadSize != entry.size)
            return false;
        std::memcpy(buffer, payload, entry.size);
    } else if (!InflateExactly(payload, payloadSize, buffer, entry.size)) {
        return false;
    }
    return Crc32Of(buffer, entry.size) == entry.crc;
}

bool UnzPak::RealPath(const PakEntry&, nstd::string&) const
{
    return false;
}

}  // namespace tesk::vfs

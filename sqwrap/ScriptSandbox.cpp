// What game scripts may do to files: read through the virtual file system, write inside
// the scripts' own folder of the user-data folder, and start no programs.
#include "sqwrap/ScriptSandbox.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <sqstdblob.h>
#include <sqstdio.h>

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"
#include "sqwrap/WorkCharge.h"

namespace Sqwrap {

namespace {

// Content files: read, package entries allowed.
constexpr uint32_t kContentOpenFlags = 20;
constexpr const char* kOutsideUserData = "files are written only inside the scripts' folder of the user data";
constexpr const char* kNotFound = "cannot open the file";
constexpr const char* kFolderFull = "the scripts' folder is full (16 MB and 512 files at most)";
static_assert(kScriptFolderBytes == 16u << 20 && kScriptFolderEntries == 512, "the refusal names the bounds");

namespace fs = std::filesystem;

// A file of the host, whatever the path it is reached by.
using FileKey = std::pair<dev_t, ino_t>;

struct OpenForWriting
{
    FileKey key;
    bool append = false;
};

// What the scripts' folder holds, counted once when scripts first change it and kept up to date
// by every change they make: the bytes of its files (as far as scripts have written them) and its
// entries (files and folders).
struct FolderQuota
{
    std::mutex mutex;
    bool counted = false;
    fs::path countedFolder;
    uint64_t bytes = 0;
    uint64_t entries = 0;
    // The length of each file written in this run, which may run ahead of what the host has
    // been handed yet (buffered writes).
    std::map<FileKey, uint64_t> lengths;
    // The files that scripts hold open for writing.
    std::map<std::FILE*, OpenForWriting> open;

    // The folder's count is taken at the first change; another folder (the application's
    // paths set anew) is counted afresh. The entries read for it.
    uint64_t CountOnce(const fs::path& folder)
    {
        if (counted && folder == countedFolder)
            return 0;
        counted = true;
        countedFolder = folder;
        bytes = 0;
        entries = 0;
        lengths.clear();
        open.clear();
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            ++entries;
            std::error_code sizeError;
            if (it->is_regular_file(sizeError)) {
                const uintmax_t size = it->file_size(sizeError);
                if (!sizeError)
                    bytes += size;
            }
        }
        return entries;
    }

    uint64_t Length(const FileKey& key, uint64_t onDisk) const
    {
        const auto found = lengths.find(key);
        return found == lengths.end() || found->second < onDisk ? onDisk : found->second;
    }
};

FolderQuota& Quota()
{
    static FolderQuota quota;
    return quota;
}

// What a path of the host is now: nothing, a file (with its key and length) or something else.
struct HostEntry
{
    bool exists = false;
    bool regular = false;
    FileKey key{};
    uint64_t size = 0;
};

HostEntry Inspect(const char* hostPath)
{
    HostEntry entry;
    struct stat info{};
    if (::stat(hostPath, &info) != 0)
        return entry;
    entry.exists = true;
    entry.regular = S_ISREG(info.st_mode);
    entry.key = {info.st_dev, info.st_ino};
    entry.size = uint64_t(info.st_size);
    return entry;
}

// The folders between the scripts' folder and the file that do not exist yet; `looks` counts
// the paths looked at.
uint64_t MissingFolders(const fs::path& folder, const fs::path& file, uint64_t& looks)
{
    uint64_t missing = 0;
    std::error_code error;
    for (fs::path at = file.parent_path(); !at.empty() && at != folder && at.native().size() > folder.native().size();
         at = at.parent_path()) {
        ++looks;
        if (!fs::exists(at, error))
            ++missing;
    }
    return missing;
}

// Makes the folders that lead to the file when the folder's entries leave room for them and
// for the file itself when it is new; false when they do not. `calls` counts the calls on the
// file system made for it (the first count of the folder reads each of its entries).
bool MakeRoomForEntries(const nstd::string& hostPath, bool newFile, uint64_t& calls)
{
    const fs::path folder(ScriptFolder().c_str());
    const fs::path file(hostPath.c_str());
    FolderQuota& quota = Quota();
    std::lock_guard lock(quota.mutex);
    calls += quota.CountOnce(folder);
    const uint64_t folders = MissingFolders(folder, file, calls);
    if (quota.entries + folders + (newFile ? 1 : 0) > kScriptFolderEntries)
        return false;
    std::error_code ignored;
    ++calls;
    fs::create_directories(file.parent_path(), ignored);
    quota.entries += folders;
    return true;
}

// After a file was opened for writing: a new file is one more entry, a truncated one gives its
// bytes back, and its writes are counted from here on.
void OpenedForWriting(std::FILE* file, const HostEntry& before, const char* mode)
{
    struct stat info{};
    if (file == nullptr || ::fstat(fileno(file), &info) != 0)
        return;
    const FileKey key{info.st_dev, info.st_ino};
    FolderQuota& quota = Quota();
    std::lock_guard lock(quota.mutex);
    if (!before.exists)
        ++quota.entries;
    const uint64_t was = before.exists && before.regular ? quota.Length(key, before.size) : 0;
    const uint64_t now = uint64_t(info.st_size);
    quota.bytes -= std::min(quota.bytes, was);
    quota.bytes += now;
    quota.lengths[key] = now;
    quota.open[file] = {key, std::strchr(mode, 'a') != nullptr};
}

// Whether `size` more bytes written at `position` of the file (below zero: unknown) keep the
// folder within its bound; the bytes past the file's length are counted when they do.
bool TakeWriteAt(std::FILE* file, long position, uint64_t size)
{
    FolderQuota& quota = Quota();
    std::lock_guard lock(quota.mutex);
    const auto found = quota.open.find(file);
    if (found == quota.open.end())
        return true;
    uint64_t& length = quota.lengths[found->second.key];
    const uint64_t at = found->second.append || position < 0 ? std::max<uint64_t>(length, position < 0 ? 0 : uint64_t(position))
                                                               : uint64_t(position);
    const uint64_t end = at + size;
    if (end <= length)
        return true;
    if (quota.bytes + (end - length) > kScriptFolderBytes)
        return false;
    quota.bytes += end - length;
    length = end;
    return true;
}

// The same at the file's position (asking for it may take a call on the system: a stream's own
// writes, written in many small pieces, keep their position themselves).
bool TakeWrite(std::FILE* file, uint64_t size)
{
    return TakeWriteAt(file, std::ftell(file), size);
}

// A file removed, or replaced by a rename: its bytes and its entry are given back.
void Removed(const HostEntry& gone)
{
    if (!gone.exists)
        return;
    FolderQuota& quota = Quota();
    std::lock_guard lock(quota.mutex);
    // Before the first count there is nothing to give back: the count sees the folder as it is.
    if (!quota.counted)
        return;
    if (gone.regular) {
        const uint64_t length = quota.Length(gone.key, gone.size);
        quota.bytes -= std::min(quota.bytes, length);
        quota.lengths.erase(gone.key);
    }
    if (quota.entries > 0)
        --quota.entries;
}

void Closed(std::FILE* file)
{
    FolderQuota& quota = Quota();
    std::lock_guard lock(quota.mutex);
    quota.open.erase(file);
}


// Calls on the host's file system, and bytes read or written, that a script's native makes:
// charged to the script before it makes them (or, for bytes, once it knows them). False, with
// the script's error set, once the script must stop.
bool ChargeFiles(HSQUIRRELVM vm, uint64_t calls, uint64_t bytes = 0)
{
    return SQ_SUCCEEDED(sq_chargework(vm, FileWorkTicks(calls, bytes)));
}

// An open through the virtual file system looks at its mounts and opens and closes the file.
constexpr uint64_t kVfsOpenCalls = 3;

// The whole file through the virtual file system; false when it does not open.
bool ReadThroughVfs(const char* path, std::string& bytes)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kContentOpenFlags);
    if (!stream)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
    return true;
}

// A read-only mode: only "r" and "b" letters.
bool ReadsOnly(const char* mode)
{
    return mode[0] == 'r' && std::strspn(mode, "rb") == std::strlen(mode);
}

struct MemoryReader {
    const std::string& bytes;
    size_t at = 0;
};

SQInteger ReadMemory(SQUserPointer reader, SQUserPointer buffer, SQInteger size)
{
    auto& memory = *static_cast<MemoryReader*>(reader);
    const size_t count = std::min(size_t(size), memory.bytes.size() - memory.at);
    std::memcpy(buffer, memory.bytes.data() + memory.at, count);
    memory.at += count;
    return count == size_t(size) ? size : -1;
}

// Compiles a script (text, or the byte code that "writeclosuretofile" writes) read through
// the virtual file system; the closure is left on the stack.
SQRESULT LoadThroughVfs(HSQUIRRELVM vm, const char* path, SQBool printError)
{
    if (!ChargeFiles(vm, kVfsOpenCalls))
        return SQ_ERROR;
    std::string bytes;
    if (!ReadThroughVfs(path, bytes))
        return sq_throwerror(vm, kNotFound);
    if (!ChargeFiles(vm, 0, bytes.size()))
        return SQ_ERROR;
    if (bytes.size() >= 2 && (uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8) == SQ_BYTECODE_STREAM_TAG) {
        MemoryReader reader{bytes, 2};
        return sq_readclosure(vm, &ReadMemory, &reader);
    }
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The compiler charges the source to the running script as it reads it.
    return sq_compilebuffer(vm, bytes.data() + start, SQInteger(bytes.size() - start), path, printError);
}

SQInteger LoadFile(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    SQBool printError = SQFalse;
    sq_getstring(vm, 2, &path);
    if (sq_gettop(vm) > 2)
        sq_getbool(vm, 3, &printError);
    return SQ_SUCCEEDED(LoadThroughVfs(vm, path, printError)) ? 1 : SQ_ERROR;
}

// The loaded script runs with the caller's "this".
SQInteger DoFile(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    SQBool printError = SQFalse;
    sq_getstring(vm, 2, &path);
    if (sq_gettop(vm) > 2)
        sq_getbool(vm, 3, &printError);
    if (SQ_FAILED(LoadThroughVfs(vm, path, printError)))
        return SQ_ERROR;
    sq_push(vm, 1);
    return SQ_SUCCEEDED(sq_call(vm, 1, SQTrue, SQTrue)) ? 1 : SQ_ERROR;
}

struct ClosureWriter
{
    std::FILE* file;
    bool refused = false;
    // Written from the start of the file, which the open empties.
    uint64_t bytes = 0;
};

SQInteger WriteClosureBytes(SQUserPointer writer, SQUserPointer data, SQInteger size)
{
    auto& to = *static_cast<ClosureWriter*>(writer);
    if (size > 0 && !TakeWriteAt(to.file, long(to.bytes), uint64_t(size))) {
        to.refused = true;
        return -1;
    }
    to.bytes += uint64_t(std::max<SQInteger>(size, 0));
    return SQInteger(std::fwrite(data, 1, size_t(size), to.file));
}

SQInteger WriteClosureToFile(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    sq_getstring(vm, 2, &path);
    nstd::string host;
    if (!ScriptFolderHostPath(path, host))
        return sq_throwerror(vm, kOutsideUserData);
    // A look at the path, the open, a look at the file opened, its writes and the close.
    if (!ChargeFiles(vm, 5))
        return SQ_ERROR;
    const HostEntry before = Inspect(host.c_str());
    uint64_t calls = 0;
    const bool room = MakeRoomForEntries(host, !before.exists, calls);
    if (!ChargeFiles(vm, calls))
        return SQ_ERROR;
    if (!room)
        return sq_throwerror(vm, kFolderFull);
    ClosureWriter writer{std::fopen(host.c_str(), "wb+")};
    if (writer.file == nullptr)
        return sq_throwerror(vm, "cannot open the file");
    OpenedForWriting(writer.file, before, "wb+");
    const SQRESULT written = sq_writeclosure(vm, &WriteClosureBytes, &writer);
    Closed(writer.file);
    std::fclose(writer.file);
    if (!ChargeFiles(vm, 0, writer.bytes))
        return SQ_ERROR;
    if (writer.refused)
        return sq_throwerror(vm, kFolderFull);
    return SQ_SUCCEEDED(written) ? 0 : SQ_ERROR;
}

SQInteger Remove(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    sq_getstring(vm, 2, &path);
    nstd::string host;
    if (!ScriptFolderHostPath(path, host))
        return sq_throwerror(vm, kOutsideUserData);
    // A look at the path and the removal.
    if (!ChargeFiles(vm, 2))
        return SQ_ERROR;
    const HostEntry gone = Inspect(host.c_str());
    if (std::remove(host.c_str()) != 0)
        return sq_throwerror(vm, "remove() failed");
    Removed(gone);
    return 0;
}

SQInteger Rename(HSQUIRRELVM vm)
{
    const SQChar* from = nullptr;
    const SQChar* to = nullptr;
    sq_getstring(vm, 2, &from);
    sq_getstring(vm, 3, &to);
    nstd::string hostFrom;
    nstd::string hostTo;
    if (!ScriptFolderHostPath(from, hostFrom) || !ScriptFolderHostPath(to, hostTo))
        return sq_throwerror(vm, kOutsideUserData);
    // A look at both paths and the rename.
    if (!ChargeFiles(vm, 3))
        return SQ_ERROR;
    const HostEntry source = Inspect(hostFrom.c_str());
    const HostEntry replaced = Inspect(hostTo.c_str());
    uint64_t calls = 0;
    const bool room = MakeRoomForEntries(hostTo, false, calls);
    if (!ChargeFiles(vm, calls))
        return SQ_ERROR;
    if (!room)
        return sq_throwerror(vm, kFolderFull);
    if (std::rename(hostFrom.c_str(), hostTo.c_str()) != 0)
        return sq_throwerror(vm, "rename() failed");
    if (source.exists && replaced.exists && replaced.key != source.key)
        Removed(replaced);
    return 0;
}

// file(path, mode) in front of the library's constructor (the free variable): reading
// takes the file from the virtual file system into an anonymous host file, writing opens
// the host file inside the user-data folder; file(handle, owns) passes through.
SQInteger FileConstructor(HSQUIRRELVM vm)
{
    const SQInteger original = sq_gettop(vm);
    const SQChar* path = nullptr;
    const SQChar* mode = nullptr;
    if (sq_gettype(vm, 2) != OT_STRING || SQ_FAILED(sq_getstring(vm, 2, &path)) ||
        SQ_FAILED(sq_getstring(vm, 3, &mode))) {
        sq_push(vm, original);
        sq_push(vm, 1);
        sq_push(vm, 2);
        sq_push(vm, 3);
        return SQ_SUCCEEDED(sq_call(vm, 3, SQFalse, SQTrue)) ? 0 : SQ_ERROR;
    }
    sq_push(vm, original);
    sq_push(vm, 1);
    if (ReadsOnly(mode)) {
        // The open through the file system, and the copy's open, flush, second open and close.
        if (!ChargeFiles(vm, kVfsOpenCalls + 4))
            return SQ_ERROR;
        std::string bytes;
        std::FILE* copy = ReadThroughVfs(path, bytes) ? std::tmpfile() : nullptr;
        // Read, then written to the copy.
        if (!ChargeFiles(vm, 0, 2 * uint64_t(bytes.size()))) {
            if (copy != nullptr)
                std::fclose(copy);
            return SQ_ERROR;
        }
        if (copy == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), copy) != bytes.size()) {
            if (copy != nullptr)
                std::fclose(copy);
            return sq_throwerror(vm, kNotFound);
        }
        // The script gets the copy for reading only: writing to it would take disk space
        // outside every bound.
        std::fflush(copy);
        std::FILE* readOnly = std::fopen(("/proc/self/fd/" + std::to_string(fileno(copy))).c_str(), "rb");
        std::fclose(copy);
        if (readOnly == nullptr)
            return sq_throwerror(vm, kNotFound);
        copy = readOnly;
        Closed(copy);
        sq_pushuserpointer(vm, copy);
        sq_pushbool(vm, SQTrue);
        if (SQ_SUCCEEDED(sq_call(vm, 3, SQFalse, SQTrue)))
            return 0;
        std::fclose(copy);
        return SQ_ERROR;
    }
    nstd::string host;
    if (!ScriptFolderHostPath(path, host))
        return sq_throwerror(vm, kOutsideUserData);
    // A look at the path and one at the file opened (the library charges the open).
    if (!ChargeFiles(vm, 2))
        return SQ_ERROR;
    const HostEntry before = Inspect(host.c_str());
    uint64_t calls = 0;
    const bool room = MakeRoomForEntries(host, !before.exists, calls);
    if (!ChargeFiles(vm, calls))
        return SQ_ERROR;
    if (!room)
        return sq_throwerror(vm, kFolderFull);
    sq_pushstring(vm, host.c_str(), -1);
    sq_pushstring(vm, mode, -1);
    if (SQ_FAILED(sq_call(vm, 3, SQFalse, SQTrue)))
        return SQ_ERROR;
    SQFILE file = nullptr;
    if (SQ_SUCCEEDED(sqstd_getfile(vm, 1, &file)))
        OpenedForWriting(static_cast<std::FILE*>(file), before, mode);
    return 0;
}

// The bytes that a stream method about to write would write: writeblob(blob) its blob's size,
// writen(value, format) at most 8; 0 when the arguments are not of that kind (the library's
// method refuses them then).
uint64_t BytesToWrite(HSQUIRRELVM vm, bool blob)
{
    if (blob) {
        const SQInteger size = sqstd_getblobsize(vm, 2);
        return size > 0 ? uint64_t(size) : 0;
    }
    return 8;
}

// writen and writeblob of a file in front of the library's (the free variable): a write that
// would take the scripts' folder past its bound is refused with a script error, before
// anything is written.
template <bool Blob>
SQInteger QuotaWrite(HSQUIRRELVM vm)
{
    const SQInteger original = sq_gettop(vm);
    SQFILE file = nullptr;
    if (SQ_SUCCEEDED(sqstd_getfile(vm, 1, &file))) {
        // The file's position is asked of the host.
        if (!ChargeFiles(vm, 1))
            return SQ_ERROR;
        if (!TakeWrite(static_cast<std::FILE*>(file), BytesToWrite(vm, Blob)))
            return sq_throwerror(vm, kFolderFull);
    } else {
        sq_reseterror(vm);
    }
    sq_push(vm, original);
    for (SQInteger i = 1; i < original; ++i)
        sq_push(vm, i);
    if (SQ_FAILED(sq_call(vm, original - 1, SQTrue, SQTrue)))
        return SQ_ERROR;
    return 1;
}

// close() forgets the file it closes.
SQInteger QuotaClose(HSQUIRRELVM vm)
{
    const SQInteger original = sq_gettop(vm);
    SQFILE file = nullptr;
    if (SQ_SUCCEEDED(sqstd_getfile(vm, 1, &file)))
        Closed(static_cast<std::FILE*>(file));
    else
        sq_reseterror(vm);
    sq_push(vm, original);
    sq_push(vm, 1);
    return SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue)) ? 0 : SQ_ERROR;
}

void SetFunction(HSQUIRRELVM vm, const char* name, SQFUNCTION function, SQInteger params, const char* mask)
{
    sq_pushstring(vm, name, -1);
    sq_newclosure(vm, function, 0);
    sq_setparamscheck(vm, params, mask);
    sq_setnativeclosurename(vm, -1, name);
    sq_newslot(vm, -3, SQFalse);
}

// Puts `function` in front of the method `name` of the class on top of the stack, which
// becomes its free variable.
void WrapMethod(HSQUIRRELVM vm, const char* name, SQFUNCTION function, SQInteger params, const char* mask)
{
    sq_pushstring(vm, name, -1);
    sq_pushstring(vm, name, -1);
    if (SQ_SUCCEEDED(sq_rawget(vm, -3))) {
        sq_newclosure(vm, function, 1);
        sq_setparamscheck(vm, params, mask);
        sq_setnativeclosurename(vm, -1, name);
        sq_newslot(vm, -3, SQFalse);
    } else {
        sq_poptop(vm);
    }
}

void WrapFileClass(HSQUIRRELVM vm)
{
    sq_pushstring(vm, "file", -1);
    if (SQ_FAILED(sq_rawget(vm, -2)))
        return;
    WrapMethod(vm, "constructor", &FileConstructor, 3, "xs|ps|b");
    WrapMethod(vm, "writen", &QuotaWrite<false>, 3, "xnn");
    WrapMethod(vm, "writeblob", &QuotaWrite<true>, -2, "xx");
    WrapMethod(vm, "close", &QuotaClose, 1, "x");
    sq_poptop(vm);
}

} // namespace

bool HostPathBelow(const nstd::string& root, const nstd::string& path, nstd::string& hostPath)
{
    nstd::string folder = tesk::NormalizeSeparators(tesk::StripTrailingSlash(root));
    nstd::string target = tesk::NormalizeSeparators(path);
    if (folder.empty() || target.size() <= folder.size() + 1 ||
        target.view().substr(0, folder.size()) != folder.view() || target[folder.size()] != '\\')
        return false;
    tesk::vfs::Path joined;
    if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(folder, true), target.c_str() + folder.size() + 1, joined))
        return false;
    hostPath = nstd::string(tesk::ToHostPath(joined.c_str()).c_str());
    return true;
}

nstd::string ScriptFolder()
{
    const tesk::AppPaths* paths = tesk::AppPaths::Instance();
    if (paths == nullptr || paths->AppDataFolder().empty())
        return nstd::string();
    const tesk::vfs::Path folder(paths->AppDataFolder() / kScriptFolderName);
    return nstd::string(tesk::ToHostPath(folder.c_str()).c_str());
}

bool ScriptFolderHostPath(const nstd::string& path, nstd::string& hostPath)
{
    const nstd::string folder = ScriptFolder();
    if (folder.empty())
        return false;
    if (!HostPathBelow(folder, path, hostPath)) {
        tesk::vfs::Path joined;
        if (!tesk::vfs::ContainedJoin(tesk::vfs::Path(folder, true), path, joined))
            return false;
        hostPath = nstd::string(tesk::ToHostPath(joined.c_str()).c_str());
    }
    return true;
}

FolderWrite CopyIntoScriptFolder(const nstd::string& hostFrom, const nstd::string& hostTo)
{
    std::error_code error;
    // The sizes and the look at the target; the copy's opens and closes and its bytes below.
    ChargeRunningScript(FileWorkTicks(2));
    const uintmax_t size = fs::file_size(hostFrom.c_str(), error);
    if (error)
        return FolderWrite::Failed;
    const HostEntry before = Inspect(hostTo.c_str());
    uint64_t calls = 0;
    const bool room = MakeRoomForEntries(hostTo, !before.exists, calls);
    ChargeRunningScript(FileWorkTicks(calls));
    if (!room)
        return FolderWrite::Full;
    FolderQuota& quota = Quota();
    std::lock_guard lock(quota.mutex);
    const uint64_t was = before.exists && before.regular ? quota.Length(before.key, before.size) : 0;
    if (quota.bytes - std::min(quota.bytes, was) + size > kScriptFolderBytes)
        return FolderWrite::Full;
    ChargeRunningScript(FileWorkTicks(5, 2 * uint64_t(size)));
    fs::copy_file(hostFrom.c_str(), hostTo.c_str(), fs::copy_options::overwrite_existing, error);
    const HostEntry after = Inspect(hostTo.c_str());
    if (!after.exists)
        return FolderWrite::Failed;
    if (!before.exists)
        ++quota.entries;
    quota.bytes = quota.bytes - std::min(quota.bytes, was) + after.size;
    quota.lengths[after.key] = after.size;
    return error ? FolderWrite::Failed : FolderWrite::Done;
}

void SandboxStandardLibraries(HSQUIRRELVM vm)
{
    sq_pushroottable(vm);
    sq_pushstring(vm, "system", -1);
    sq_deleteslot(vm, -2, SQFalse);
    SetFunction(vm, "remove", &Remove, 2, ".s");
    SetFunction(vm, "rename", &Rename, 3, ".ss");
    SetFunction(vm, "dofile", &DoFile, -2, ".sb");
    SetFunction(vm, "loadfile", &LoadFile, -2, ".sb");
    SetFunction(vm, "writeclosuretofile", &WriteClosureToFile, 3, ".sc");
    WrapFileClass(vm);
    sq_poptop(vm);
}

} // namespace Sqwrap

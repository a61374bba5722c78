// What game scripts may do to files: read through the virtual file system, write inside
// the scripts' own folder of the user-data folder, and start no programs.
#include "sqwrap/ScriptSandbox.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <sqstdio.h>

#include "tesk/core/ContainedJoin.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/PathUtils.h"
#include "tesk/core/Vfs.h"
#include "tesk/misc/AppPaths.h"

namespace Sqwrap {

namespace {

// Content files: read, package entries allowed.
constexpr uint32_t kContentOpenFlags = 20;
constexpr const char* kOutsideUserData = "files are written only inside the scripts' folder of the user data";
constexpr const char* kNotFound = "cannot open the file";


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
    std::string bytes;
    if (!ReadThroughVfs(path, bytes))
        return sq_throwerror(vm, kNotFound);
    if (bytes.size() >= 2 && (uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8) == SQ_BYTECODE_STREAM_TAG) {
        MemoryReader reader{bytes, 2};
        return sq_readclosure(vm, &ReadMemory, &reader);
    }
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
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

SQInteger WriteClosureToFile(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    sq_getstring(vm, 2, &path);
    nstd::string host;
    if (!ScriptFolderHostPath(path, host))
        return sq_throwerror(vm, kOutsideUserData);
    return SQ_SUCCEEDED(sqstd_writeclosuretofile(vm, host.c_str())) ? 0 : SQ_ERROR;
}

SQInteger Remove(HSQUIRRELVM vm)
{
    const SQChar* path = nullptr;
    sq_getstring(vm, 2, &path);
    nstd::string host;
    if (!ScriptFolderHostPath(path, host))
        return sq_throwerror(vm, kOutsideUserData);
    return std::remove(host.c_str()) == 0 ? 0 : sq_throwerror(vm, "remove() failed");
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
    return std::rename(hostFrom.c_str(), hostTo.c_str()) == 0 ? 0 : sq_throwerror(vm, "rename() failed");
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
        std::string bytes;
        std::FILE* copy = ReadThroughVfs(path, bytes) ? std::tmpfile() : nullptr;
        if (copy == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), copy) != bytes.size()) {
            if (copy != nullptr)
                std::fclose(copy);
            return sq_throwerror(vm, kNotFound);
        }
        std::rewind(copy);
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
    sq_pushstring(vm, host.c_str(), -1);
    sq_pushstring(vm, mode, -1);
    return SQ_SUCCEEDED(sq_call(vm, 3, SQFalse, SQTrue)) ? 0 : SQ_ERROR;
}

void SetFunction(HSQUIRRELVM vm, const char* name, SQFUNCTION function, SQInteger params, const char* mask)
{
    sq_pushstring(vm, name, -1);
    sq_newclosure(vm, function, 0);
    sq_setparamscheck(vm, params, mask);
    sq_setnativeclosurename(vm, -1, name);
    sq_newslot(vm, -3, SQFalse);
}

void WrapFileConstructor(HSQUIRRELVM vm)
{
    sq_pushstring(vm, "file", -1);
    if (SQ_FAILED(sq_rawget(vm, -2)))
        return;
    sq_pushstring(vm, "constructor", -1);
    sq_pushstring(vm, "constructor", -1);
    if (SQ_SUCCEEDED(sq_rawget(vm, -3))) {
        sq_newclosure(vm, &FileConstructor, 1);
        sq_setparamscheck(vm, 3, "xs|ps|b");
        sq_setnativeclosurename(vm, -1, "constructor");
        sq_newslot(vm, -3, SQFalse);
    } else {
        sq_poptop(vm);
    }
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
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(hostPath.c_str()).parent_path(), ignored);
    return true;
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
    WrapFileConstructor(vm);
    sq_poptop(vm);
}

} // namespace Sqwrap

// The C-style file handle interface that framework readers use, and its forwarding functions.
#include "tesk/_fendle/PakInterface.h"

#include "tesk/_fendle/VfsPakInterface.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"

#include <cstdio>

namespace {

// A record of the base interface: a host file opened by someone else.
struct HostPakFile : PakFile
{
    // The handle is copied in from outside, but FClose of the base interface closes it and deletes
    // this record.
    std::FILE* file;
};

// The base interface applies the standard file functions to its own records only.
std::FILE* HostFileOf(PakInterface* self, PakFile* file)
{
    // The owner is compared before the cast, since a record of another interface need not have a
    // FILE pointer behind its owner. Null and foreign handles both come back as null, which the
    // callers turn into their own failure values.
    return file && file->owner == self ? static_cast<HostPakFile*>(file)->file : nullptr;
}

PakInterface& BasePakInterface()
{
    // Built on the first call, so the interface can also be used while other statics are still
    // being constructed.
    static PakInterface base;
    return base;
}

}  // namespace

bool PakInterface::AddPak(const char*)
{
    return false;
}

PakFile* PakInterface::FOpen(const tesk::vfs::Path&, const char*)
{
    // The base interface never opens files: a caller reaching it has no file system.
    TESK_ASSERT_NAMED(false, "false");
    return nullptr;
}

int PakInterface::FClose(PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    if (!host)
        return -1;
    // The FILE pointer was copied out above, so the record can go first. After this call the
    // caller's handle is dangling, whatever fclose returns.
    delete static_cast<HostPakFile*>(file);
    return std::fclose(host);
}

int PakInterface::FSeek(PakFile* file, long offset, int origin)
{
    std::FILE* host = HostFileOf(this, file);
    return host ? std::fseek(host, offset, origin) : -1;
}

long PakInterface::FTell(PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    return host ? std::ftell(host) : -1;
}

size_t PakInterface::FRead(void* buffer, size_t size, size_t count, PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    // The result counts whole items, not bytes: with size 4, count 3 and 10 bytes left it is 2.
    return host ? std::fread(buffer, size, count, host) : 0;
}

int PakInterface::FGetC(PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    return host ? std::fgetc(host) : -1;
}

int PakInterface::UnGetC(int byte, PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    return host ? std::ungetc(byte, host) : -1;
}

wchar_t* PakInterface::FGetWS(wchar_t* buffer, int capacity, PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    return host ? std::fgetws(buffer, capacity, host) : nullptr;
}

char* PakInterface::FGetS(char* buffer, int capacity, PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    return host ? std::fgets(buffer, capacity, host) : nullptr;
}

int PakInterface::FEof(PakFile* file)
{
    std::FILE* host = HostFileOf(this, file);
    // A null or foreign handle gives 0, the same answer as a file not yet at its end, whereas
    // FGetC gives -1 for it.
    return host ? std::feof(host) : 0;
}

PakInterface* GetPakInterface()
{
    // Chosen anew on each call, so a handle may reach a different interface from the one that
    // opened it if the file system starts or stops in between. The owner field is what lets the
    // base interface turn such a handle away.
    if (tesk::vfs::Instance())
        return &VfsPakInterface::Instance(BasePakInterface());
    return &BasePakInterface();
}

PakFile* PakFOpen(const tesk::vfs::Path& path, const char* mode)
{
    return GetPakInterface()->FOpen(path, mode);
}
int PakFClose(PakFile* file)
{
    return GetPakInterface()->FClose(file);
}
int PakFSeek(PakFile* file, long offset, int origin)
{
    return GetPakInterface()->FSeek(file, offset, origin);
}
long PakFTell(PakFile* file)
{
    return GetPakInterface()->FTell(file);
}
size_t PakFRead(void* buffer, size_t size, size_t count, PakFile* file)
{
    return GetPakInterface()->FRead(buffer, size, count, file);
}
int PakFGetC(PakFile* file)
{
    return GetPakInterface()->FGetC(file);
}
int PakFEof(PakFile* file)
{
    return GetPakInterface()->FEof(file);
}

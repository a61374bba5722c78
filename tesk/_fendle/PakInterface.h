// The C-style file handle interface that framework readers use, and its forwarding functions.
#pragma once

#include "tesk/core/Path.h"

#include <cstddef>
#include <cwchar>

// An open file of some pak interface; every record starts with its owner, so an
// interface can tell its own handles from those of the interface installed before it.
struct PakFile
{
    class PakInterface* owner;
};

class PakInterface
{
public:
    virtual bool AddPak(const char* name);
    virtual PakFile* FOpen(const tesk::vfs::Path& path, const char* mode);
    virtual int FClose(PakFile* file);
    // origin: 0 start, 1 current position, 2 end; 0 on success, -1 on failure.
    virtual int FSeek(PakFile* file, long offset, int origin);
    virtual long FTell(PakFile* file);
    virtual size_t FRead(void* buffer, size_t size, size_t count, PakFile* file);
    virtual int FGetC(PakFile* file);
    virtual int UnGetC(int byte, PakFile* file);
    virtual wchar_t* FGetWS(wchar_t* buffer, int capacity, PakFile* file);
    virtual char* FGetS(char* buffer, int capacity, PakFile* file);
    virtual int FEof(PakFile* file);
    virtual ~PakInterface() = default;
};

// The interface every PakF call goes to: the file system's while it is initialised,
// else the base interface, which opens nothing itself.
PakInterface* GetPakInterface();

PakFile* PakFOpen(const tesk::vfs::Path& path, const char* mode);
int PakFClose(PakFile* file);
int PakFSeek(PakFile* file, long offset, int origin);
long PakFTell(PakFile* file);
size_t PakFRead(void* buffer, size_t size, size_t count, PakFile* file);
int PakFGetC(PakFile* file);
int PakFEof(PakFile* file);

// The pak interface over the virtual file system: handles on the streams it opens.
#pragma once

#include "tesk/_fendle/PakInterface.h"

#include <atomic>

class VfsPakInterface : public PakInterface
{
public:
    // The one instance; handles it did not open go to the interface given the first time.
    static VfsPakInterface& Instance(PakInterface& previous);

    bool AddPak(const char* name) override;
    PakFile* FOpen(const tesk::vfs::Path& path, const char* mode) override;
    int FClose(PakFile* file) override;
    int FSeek(PakFile* file, long offset, int origin) override;
    long FTell(PakFile* file) override;
    size_t FRead(void* buffer, size_t size, size_t count, PakFile* file) override;
    int FGetC(PakFile* file) override;
    int UnGetC(int byte, PakFile* file) override;
    wchar_t* FGetWS(wchar_t* buffer, int capacity, PakFile* file) override;
    char* FGetS(char* buffer, int capacity, PakFile* file) override;
    int FEof(PakFile* file) override;

    int OpenHandles() const { return mOpenHandles; }

private:
    explicit VfsPakInterface(PakInterface& previous) : mPrevious(previous) {}

    PakInterface& mPrevious;
    std::atomic<int> mOpenHandles{0};
};

// Fuzz target: a zip package's directory walk and the reading of every member it registers.
#include "tesk/core/MP.h"
#include "tesk/core/UnzPak.h"
#include "tesk/core/Vfs.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Plain members ignore the password; encrypted ones are decrypted with it, so both
// read paths are reached (the seed corpus holds a package encrypted with it).
const char kPassword[] = "pw";

// A scratch file on a memory file system when there is one: the reader needs a real path.
std::string ScratchPackage()
{
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/pakfuzz-XXXXXX" : "/tmp/pakfuzz-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    return pattern;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchPackage();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    tesk::vfs::MP mp;
    std::unique_ptr<tesk::vfs::UnzPak> pak = tesk::vfs::UnzPak::Open("fuzz.pak", path, kPassword, nullptr);
    if (!pak)
        return 0;
    pak->ReadDirectory(mp);
    for (std::size_t i = 0; i < pak->EntryCount(); ++i) {
        const tesk::vfs::UnzPak::Entry& entry = pak->EntryAt(i);
        if (entry.folder)
            pak->OpenEntry(entry);
    }
    return 0;
}

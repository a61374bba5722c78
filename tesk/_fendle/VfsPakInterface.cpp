// The pak interface over the virtual file system: handles on the streams it opens.
#include "tesk/_fendle/VfsPakInterface.h"

#include "tesk/core/Vfs.h"

#include <istream>
#include <limits>
#include <memory>

namespace {

// Ordinary reads; a native path adds the native flag.
constexpr uint32_t kPakReadFlags = 20;

// The most one read asks of a stream.
constexpr size_t kMaxReadBytes = size_t(std::numeric_limits<std::streamsize>::max());

// A handle shares ownership of its stream, so the stream lives at least until FClose deletes the
// handle.
struct VfsPakFile : PakFile
{
    std::shared_ptr<std::istream> holder;
};

std::istream* StreamOf(PakInterface* self, PakFile* file)
{
    // The owner is compared before the cast, because only handles made by FOpen of this object are
    // VfsPakFile. Null and foreign handles give null, and the methods below then pass the call on
    // to mPrevious.
    return file && file->owner == self ? static_cast<VfsPakFile*>(file)->holder.get() : nullptr;
}

}  // namespace

VfsPakInterface& VfsPakInterface::Instance(PakInterface& previous)
{
    // The previous interface is kept by reference, so it must outlive this instance.
    static VfsPakInterface instance(previous);
    return instance;
}

bool VfsPakInterface::AddPak(const char* name)
{
    return name && tesk::vfs::MountPak(name, nstd::string());
}

PakFile* VfsPakInterface::FOpen(const tesk::vfs::Path& path, const char*)
{
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(path, kPakReadFlags);
    if (!stream)
        return nullptr;
    ++mOpenHandles;
    // The inner braces set the base's owner to this object, which StreamOf checks later. The
    // caller gives the handle back through FClose.
    return new VfsPakFile{{this}, std::move(stream)};
}

int VfsPakInterface::FClose(PakFile* file)
{
    if (!StreamOf(this, file))
        return mPrevious.FClose(file);
    delete static_cast<VfsPakFile*>(file);
    --mOpenHandles;
    return 0;
}

int VfsPakInterface::FSeek(PakFile* file, long offset, int origin)
{
    std::istream* in = StreamOf(this, file);
    if (!in)
        return mPrevious.FSeek(file, offset, origin);
    static constexpr std::ios::seekdir kOrigins[] = {std::ios::beg, std::ios::cur, std::ios::end};
    // A read that ran into the end leaves the stream failed, and a failed stream refuses to seek.
    // Clearing comes before the origin check, so even a refused origin resets the end state.
    in->clear();
    if (origin < 0 || origin > 2)
        return -1;
    in->seekg(offset, kOrigins[origin]);
    return in->fail() ? -1 : 0;
}

long VfsPakInterface::FTell(PakFile* file)
{
    std::istream* in = StreamOf(this, file);
    if (!in)
        return mPrevious.FTell(file);
    // Without this tellg gives -1 after a short read. It also drops the end state, so FEof returns
    // 0 afterwards.
    in->clear();
    const std::streampos position = in->tellg();
    return in->fail() ? -1 : long(position);
}

size_t VfsPakInterface::FRead(void* buffer, size_t size, size_t count, PakFile* file)
{
    std::istream* in = StreamOf(this, file);
    if (!in)
        return mPrevious.FRead(buffer, size, count, file);
    in->clear();
    if (size == 0 || count == 0)
        return 0;
    // A request larger than any stream reads what there is.
    const size_t bytes = count > kMaxReadBytes / size ? kMaxReadBytes : size * count;
    in->read(static_cast<char*>(buffer), std::streamsize(bytes));
    // Counts whole items: with size 4 and 10 bytes left the result is 2, though all 10 bytes are
    // consumed.
    return size_t(in->gcount()) / size;
}

int VfsPakInterface::FGetC(PakFile* file)
{
    std::istream* in = StreamOf(this, file);
    if (!in)
        return mPrevious.FGetC(file);
    const int byte = in->get();
    return in->eof() ? -1 : byte;
}

int VfsPakInterface::UnGetC(int byte, PakFile* file)
{
    std::istream* in = StreamOf(this, file);
    if (!in)
        return mPrevious.UnGetC(byte, file);
    // putback drops the end state but not a failure, so after FGetC has run past the end this
    // returns -1.
    in->putback(char(byte));
    return in->fail() ? -1 : byte;
}

wchar_t* VfsPakInterface::FGetWS(wchar_t*, int, PakFile*)
{
    return nullptr;
}

char* VfsPakInterface::FGetS(char*, int, PakFile*)
{
    return nullptr;
}

int VfsPakInterface::FEof(PakFile* file)
{
    std::istream* in = StreamOf(this, file);
    if (!in)
        return mPrevious.FEof(file);
    // Set only once a read has tried to go past the end: reading exactly the 10 bytes of a 10-byte
    // file still gives 0.
    return in->eof() ? 1 : 0;
}

// In-memory input stream that owns the bytes of a file read whole from a package.
#include "tesk/core/vfsstrstream.h"

namespace tesk::vfs {

// Serves reads and seeks directly from one owned block of bytes, which forms the whole get area,
// so nothing is refilled and a seek just moves the read pointer.
OwnedBytesBuf::OwnedBytesBuf(std::unique_ptr<char[]> bytes, size_t size) : mBytes(std::move(bytes)), mSize(size)
{
    setg(mBytes.get(), mBytes.get(), mBytes.get() + mSize);
}

OwnedBytesBuf::pos_type OwnedBytesBuf::seekoff(off_type offset, std::ios_base::seekdir dir,
                                               std::ios_base::openmode which)
{
    const pos_type failed = pos_type(off_type(-1));
    if (!(which & std::ios_base::in))
        return failed;
    off_type base = 0;
    if (dir == std::ios_base::cur)
        base = gptr() - eback();
    else if (dir == std::ios_base::end)
        base = off_type(mSize);
    const off_type target = base + offset;
    // The end itself is a valid target: with 10 bytes, 10 succeeds, while 11 fails and leaves the
    // position as it was.
    if (target < 0 || target > off_type(mSize))
        return failed;
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

OwnedBytesBuf::pos_type OwnedBytesBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize OwnedBytesBuf::showmanyc()
{
    const std::streamsize left = egptr() - gptr();
    return left > 0 ? left : -1;
}

vfsstrstream::vfsstrstream(std::unique_ptr<char[]> bytes, size_t size)
    : std::istream(nullptr), mBuffer(std::move(bytes), size)
{
    // The base is constructed before mBuffer, so it starts with a null buffer; setting the real
    // one here also clears the resulting badbit.
    rdbuf(&mBuffer);
}

}  // namespace tesk::vfs

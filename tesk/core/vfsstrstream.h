// In-memory input stream that owns the bytes of a file read whole from a package.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>

namespace tesk::vfs {

// A seekable read-only stream buffer over a byte block it owns.
class OwnedBytesBuf : public std::streambuf
{
public:
    OwnedBytesBuf(std::unique_ptr<char[]> bytes, size_t size);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;

private:
    std::unique_ptr<char[]> mBytes;
    size_t mSize;
};

// Standard input stream over a byte buffer; what opening a package entry returns.
class vfsstrstream : public std::istream
{
public:
    vfsstrstream(std::unique_ptr<char[]> bytes, size_t size);

private:
    OwnedBytesBuf mBuffer;
};

}  // namespace tesk::vfs

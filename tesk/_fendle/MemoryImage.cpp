// Fendle::MemoryImage: the guarded pixel buffer, decoding a stream at once, cloning.
#include "tesk/_fendle/MemoryImage.h"

#include "tesk/_fendle/MemoryImageStream.h"

#include <cstdlib>
#include <cstring>

namespace Fendle {

namespace {

// Written before and after every picture; nothing reads them, they help in a debugger.
constexpr uint32_t kBufferGuard = 0x02128506;
// Words in front of the picture: guard and word count.
constexpr size_t kHeaderWords = 2;
// Sizes of the buffer travel as 32-bit values; larger pictures are refused.
constexpr uint64_t kMaxBlockBytes = 0xFFFFFFFFull;

} // namespace

MemoryImage::~MemoryImage() { FreeBits(); }

// Returns null only when a picture with content got no buffer. An empty size yields a valid image
// without bits.
boost::intrusive_ptr<MemoryImage> MemoryImage::Create(int width, int height, int format)
{
    boost::intrusive_ptr<MemoryImage> image(new MemoryImage);
    image->SetSize(width, height, format);
    if (image->mBits == nullptr && GetStride(width, format) != 0 && height > 0)
        return nullptr;
    return image;
}

// Decodes at once, since format 0 means the stream's own format.
void MemoryImage::SetStream(Stream* stream) { LoadFromStream(stream, 0); }

bool MemoryImage::LockBits(PixelLock* lock, int)
{
    if ((mWidth == 0 && mHeight == 0) || mBits == nullptr)
        return false;
    // The pitch counts pixels, not bytes.
    lock->pitch = mWidth;
    lock->bits = reinterpret_cast<uint32_t*>(mBits);
    mCurrentLock = lock;
    return true;
}

void MemoryImage::UnlockBits(PixelLock* lock)
{
    mCurrentLock = nullptr;
    *lock = PixelLock();
}

void MemoryImage::SetSize(int width, int height, int format)
{
    Image::SetSize(width, height, format);
    ReallocBits();
}

// Sizes the buffer in 64 bits, so large sides cannot wrap. A stride of 400 and height of 50 make
// 5000 words, plus two in front and one behind. On refusal or failed allocation mBits stays null,
// which callers test.
void MemoryImage::ReallocBits()
{
    const uint64_t bytes = mHeight > 0 ? static_cast<uint64_t>(GetStride(mWidth, mFormat)) * mHeight : 0;
    const uint64_t words = bytes / 4;
    // A buffer of the same word count is kept, old pixels included, even if the shape changed.
    if (mBlock != nullptr && mBlock[1] == words)
        return;
    FreeBits();
    if (words == 0 || (words + kHeaderWords + 1) * 4 > kMaxBlockBytes)
        return;
    mBlock = static_cast<uint32_t*>(std::malloc((words + kHeaderWords + 1) * 4));
    if (mBlock == nullptr)
        return;
    mBlock[0] = kBufferGuard;
    mBlock[1] = static_cast<uint32_t>(words);
    mBlock[kHeaderWords + words] = kBufferGuard;
    mBits = reinterpret_cast<uint8_t*>(mBlock + kHeaderWords);
}

// mBits points inside mBlock, so both are cleared together.
void MemoryImage::FreeBits()
{
    std::free(mBlock);
    mBlock = nullptr;
    mBits = nullptr;
}

// Asking for writable access marks the picture as changed, whether or not the caller writes.
void* MemoryImage::GetBits(bool readOnly)
{
    if (!readOnly && mBits != nullptr)
        mFlags |= kChanged;
    return mBits;
}

bool MemoryImage::LoadFromStream(Stream* stream, int format)
{
    if (stream == nullptr)
        return false;
    // Holds the stream until the function ends, even if nobody else has a reference.
    boost::intrusive_ptr<Stream> keep(stream);
    const StreamInfo info = stream->GetInfo(this);
    const int wanted = format != 0 ? format : info.format;
    // The buffer must have its final size before ReadPixels writes into it.
    SetSize(info.width, info.height, wanted);
    const bool read = mBits != nullptr && stream->ReadPixels(this, mBits, wanted);
    // The source is replaced even after a failed read, so the image does not hold on to it.
    mStream = MemoryImageStream::Instance();
    return read;
}

boost::intrusive_ptr<MemoryImage> MemoryImage::Clone()
{
    boost::intrusive_ptr<MemoryImage> copy = Create(mWidth, mHeight, mFormat);
    if (!copy)
        return nullptr;
    // Both buffers come from the same size and format, so the source's word count fits the copy.
    if (mBits != nullptr && copy->mBits != nullptr)
        std::memcpy(copy->mBits, mBits, static_cast<size_t>(mBlock[1]) * 4);
    copy->mStream = mStream;
    copy->mFlags |= kChanged;
    return copy;
}

} // namespace Fendle

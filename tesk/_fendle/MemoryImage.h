// Fendle::MemoryImage: an image that keeps its pixels in memory (render targets, screenshots, built pictures).
#pragma once

#include "tesk/_fendle/Image.h"

namespace Fendle {

class MemoryImage : public Image {
public:
    MemoryImage() = default;
    ~MemoryImage() override;

    // A new image of that size and format; null when its pixel buffer cannot be allocated.
    static boost::intrusive_ptr<MemoryImage> Create(int width, int height, int format);

    // Decodes the stream at once, in the stream's own format.
    void SetStream(Stream* stream) override;
    // Hands out the image's own buffer; nothing is copied.
    bool LockBits(PixelLock* lock, int unused = 0) override;
    void UnlockBits(PixelLock* lock) override;
    // Also reallocates the pixel buffer (kept when its size does not change).
    void SetSize(int width, int height, int format) override;
    // Same size, format, stream and pixels; flagged as changed, not in the cache.
    virtual boost::intrusive_ptr<MemoryImage> Clone();

    // The pixels, stride x height bytes; unless readOnly the image is flagged as changed.
    void* GetBits(bool readOnly = false);
    // Decodes the stream's pixels in the given format (0: the stream's own); the image's
    // stream becomes the shared memory stream. True when pixels were read.
    bool LoadFromStream(Stream* stream, int format = 0);
    void FreeBits();

private:
    void ReallocBits();

    // The heap block: guard, word count, picture, guard. mBits points at the picture.
    uint32_t* mBlock = nullptr;
    uint8_t* mBits = nullptr;
};

} // namespace Fendle

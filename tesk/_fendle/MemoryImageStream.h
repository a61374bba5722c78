// Fendle::MemoryImageStream: the one shared stream of memory images; it copies a memory image's pixels.
#pragma once

#include "tesk/_fendle/Image.h"

namespace Fendle {

class MemoryImageStream : public Image::Stream {
public:
    static MemoryImageStream* Instance();

    Image::StreamInfo GetInfo(Image* image) override;
    bool ReadPixels(Image* image, void* destination, int flags) override;

private:
    MemoryImageStream() = default;
};

} // namespace Fendle

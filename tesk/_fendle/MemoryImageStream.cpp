// Fendle::MemoryImageStream: answers a memory image's own size and copies its pixels.
#include "tesk/_fendle/MemoryImageStream.h"

#include "tesk/_fendle/MemoryImage.h"
#include "tesk/core/Debug.h"

#include <algorithm>
#include <cstring>

namespace Fendle {

MemoryImageStream* MemoryImageStream::Instance()
{
    // One reference is never given back, so the shared instance is never destroyed.
    static MemoryImageStream* instance = [] {
        auto* stream = new MemoryImageStream;
        intrusive_ptr_add_ref(stream);
        return stream;
    }();
    return instance;
}

Image::StreamInfo MemoryImageStream::GetInfo(Image* image)
{
    const uint32_t stride = Image::GetStride(image->GetWidth(), image->GetFormat());
    return {image->GetWidth(), image->GetHeight(), image->GetFormat(),
            stride * static_cast<uint32_t>(std::max(image->GetHeight(), 0))};
}

bool MemoryImageStream::ReadPixels(Image* image, void* destination, int flags)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    void* bits = memory != nullptr ? memory->GetBits(true) : nullptr;
    const bool valid = bits != nullptr && (flags & Image::PFxMASK) == image->GetFormat();
    TESK_ASSERT_NAMED(valid, "theBits && (theFlags&Image::PFxMASK)==theImage->mFormat");
    if (!valid)
        return false;
    if (bits != destination)
        std::memcpy(destination, bits, GetInfo(image).byteSize);
    return true;
}

} // namespace Fendle

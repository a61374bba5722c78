// Fuzz target: the PNG and JPEG readers, header and pixels, in every decoding mode and pixel format.
#include "tesk/_fendle/ImageLib.LoadJPG.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"

#include <cstdint>
#include <vector>

namespace {

// The first byte picks the decoder, the open mode and the requested format; the rest is the file.
template <class StreamType>
void DecodeAll(const uint8_t* data, size_t size, uint8_t selector)
{
    static const int kModes[] = {ImageLib::kOpenColourAlpha, ImageLib::kOpenColourOnly, ImageLib::kOpenAlphaOnly};
    static const int kFormats[] = {Fendle::Image::PFxRGBA, Fendle::Image::PFxLUM, Fendle::Image::PFxRGB,
                                   Fendle::Image::PFxLUMA, Fendle::Image::PFxALPHA};
    auto stream = StreamType::Create(std::vector<uint8_t>(data, data + size), kModes[(selector >> 1) % 3], "fuzz");
    if (!stream)
        return;
    const Fendle::Image::StreamInfo info = stream->GetInfo(nullptr);
    const int format = kFormats[(selector >> 3) % 5];
    std::vector<uint8_t> pixels(size_t(Fendle::Image::GetStride(info.width, format)) * info.height);
    stream->ReadPixels(nullptr, pixels.data(), format | ((selector & 0x80) ? Fendle::Image::Stream::kMerge : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        DecodeAll<ImageLib::JPGStream>(data + 1, size - 1, data[0]);
    else
        DecodeAll<ImageLib::PNGStream>(data + 1, size - 1, data[0]);
    return 0;
}

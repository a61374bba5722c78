// Fuzz target: the PNG and JPEG readers, header and pixels, in every decoding mode and pixel format.
#include "tesk/_fendle/ImageLib.LoadJPG.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"

#include <cstdint>
#include <vector>

namespace {

// The selector picks the open mode and the requested format.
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
    // The whole input is the file, so that a picture given as a seed is read as it stands; its
    // signature picks the decoder (another input takes the selector's lowest bit), and the last
    // byte picks the mode and the format.
    const uint8_t selector = data[size - 1];
    const bool png = size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    const bool jpg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    if (jpg || (!png && (selector & 1)))
        DecodeAll<ImageLib::JPGStream>(data, size, selector);
    else
        DecodeAll<ImageLib::PNGStream>(data, size, selector);
    return 0;
}

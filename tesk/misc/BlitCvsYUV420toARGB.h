// tesk::BlitYUV420toARGB: planar YUV 4:2:0 pictures (BT.601 studio range) to 32-bit 0xAARRGGBB pixels.
#pragma once

#include <cstdint>

namespace tesk {

// A decoded picture: full-size luma, chroma at half width and height (rounded up), each
// plane with its own stride in bytes.
struct YUV420Picture
{
    int width = 0, height = 0;
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr; // Cb
    const uint8_t* v = nullptr; // Cr
    int yStride = 0, uStride = 0, vStride = 0;
};

// Rows of width x 4 bytes (B, G, R, A in memory).
struct ARGBPicture
{
    int width = 0, height = 0;
    uint8_t* pixels = nullptr;
};

// Converts the region both pictures share. Luma only: blue, green and red become Y. Alpha
// is never written. An odd last column or row takes the chroma sample of the pair it
// would belong to, so odd-sized pictures convert every pixel.
void BlitYUV420toARGB(const YUV420Picture& source, const ARGBPicture& destination, bool lumaOnly);

} // namespace tesk

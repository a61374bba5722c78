// YUV 4:2:0 to ARGB: the BT.601 integer formulas, clamping, shared chroma, luma only, odd sizes and untouched alpha.
#include "tesk/misc/BlitCvsYUV420toARGB.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t PixelAt(const std::vector<uint8_t>& px, int w, int x, int y)
{
    const uint8_t* p = &px[size_t((y * w + x) * 4)];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(BlitYUV420toARGB, ColoursOfKnownSamples)
{
    struct Case { uint8_t y, u, v; uint32_t rgb; };
    const Case cases[] = {
        {16, 128, 128, 0x000000},  {235, 128, 128, 0xFFFFFF}, {126, 128, 128, 0x808080},
        {81, 90, 240, 0xFF0000},   {145, 54, 34, 0x00FF01},   {41, 240, 110, 0x0000FF},
        {255, 255, 255, 0xFF7DFF}, {0, 0, 0, 0x008700}, // clamped at both ends
    };
    for (const Case& c : cases) {
        const uint8_t y[4] = {c.y, c.y, c.y, c.y}, u[1] = {c.u}, v[1] = {c.v};
        std::vector<uint8_t> out(16, 0x77);
        tesk::BlitYUV420toARGB({2, 2, y, u, v, 2, 1, 1}, {2, 2, out.data()}, false);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(PixelAt(out, 2, k % 2, k / 2), 0x77000000u | c.rgb) << int(c.y) << "," << int(c.u) << "," << int(c.v);
    }
}

TEST(BlitYUV420toARGB, ChromaPerBlockLumaOnlyAndOddSizes)
{
    // 3x3 luma with 2x2 chroma: columns 0-1 and rows 0-1 share sample (0, 0); the odd last
    // column and row use the samples of their own pair.
    const uint8_t y[9] = {16, 16, 16, 16, 16, 16, 16, 16, 16};
    const uint8_t u[4] = {128, 128, 128, 128};
    const uint8_t v[4] = {128, 255, 128, 128};
    std::vector<uint8_t> out(36, 0);
    tesk::BlitYUV420toARGB({3, 3, y, u, v, 3, 2, 2}, {3, 3, out.data()}, false);
    EXPECT_EQ(PixelAt(out, 3, 1, 1), 0x000000u);
    EXPECT_EQ(PixelAt(out, 3, 2, 0) >> 16, 203u); // (409*127 + 128) >> 8
    EXPECT_EQ(PixelAt(out, 3, 2, 2), 0x000000u);

    std::vector<uint8_t> grey(36, 0x55);
    tesk::BlitYUV420toARGB({3, 3, y, nullptr, nullptr, 3, 0, 0}, {3, 3, grey.data()}, true);
    EXPECT_EQ(PixelAt(grey, 3, 2, 2), 0x55101010u);
}

} // namespace

// A finished frame scaled for a full screen: centres map to centres, borders clamp, and the
// vector rows give the bytes of the per-pixel blend.
#include "tesk/_platform/FrameScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Fendle::ScaleFrame;

std::vector<uint32_t> Scaled(const std::vector<uint32_t>& from, int w, int h, int toW, int toH)
{
    std::vector<uint32_t> to(size_t(toW) * size_t(toH), 0xDEADBEEFu), rows;
    ScaleFrame(from.data(), w, h, w, to.data(), toW, toH, toW, rows);
    return to;
}

// One channel of the blend of a and b with an 8-bit weight on b.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((a >> shift) & 255) * (256 - w) + ((b >> shift) & 255) * w) >> 8) << shift;
    return out;
}

// The source position of destination pixel i, in 1/256 of a pixel, clamped to the frame.
int64_t Position(int i, int from, int to)
{
    const int64_t p = ((2 * int64_t(i) + 1) * from * 256) / (2 * int64_t(to)) - 128;
    return std::clamp<int64_t>(p, 0, int64_t(from - 1) * 256);
}

TEST(FrameScale, TwoPixelsAcrossFourAndTheSameSizeCopies)
{
    // Black and white across four pixels: centres at -0.25, 0.25, 0.75 and 1.25 source pixels
    // (the outer two clamp), blends rounded down: 255 x 64 / 256 and 255 x 192 / 256.
    const std::vector<uint32_t> edge = Scaled({0xFF000000u, 0xFFFFFFFFu}, 2, 1, 4, 1);
    EXPECT_EQ(edge, (std::vector<uint32_t>{0xFF000000u, 0xFF3F3F3Fu, 0xFFBFBFBFu, 0xFFFFFFFFu}));
    const std::vector<uint32_t> frame = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Scaled(frame, 3, 2, 3, 2), frame);
}

TEST(FrameScale, EveryPixelIsTheBlendOfItsFourSourcePixels)
{
    // A frame's size to a full screen's share and a few others, enlarged and reduced: every
    // pixel, including those the vector rows give, is the two-step blend of its neighbours.
    struct Case { int w, h, toW, toH; };
    const Case cases[] = {{1024, 768, 1280, 960}, {1024, 768, 1440, 1080}, {64, 48, 83, 61}, {64, 48, 40, 30}, {5, 3, 37, 11}};
    for (const Case& c : cases) {
        std::vector<uint32_t> from(size_t(c.w) * size_t(c.h));
        uint32_t seed = 7;
        for (uint32_t& p : from)
            p = seed = seed * 1664525u + 1013904223u;
        const std::vector<uint32_t> to = Scaled(from, c.w, c.h, c.toW, c.toH);
        int wrong = 0;
        for (int y = 0; y < c.toH && wrong < 5; ++y) {
            const int64_t py = Position(y, c.h, c.toH);
            const int y0 = int(py >> 8), y1 = std::min(y0 + 1, c.h - 1);
            for (int x = 0; x < c.toW && wrong < 5; ++x) {
                const int64_t px = Position(x, c.w, c.toW);
                const int x0 = int(px >> 8), x1 = std::min(x0 + 1, c.w - 1);
                auto at = [&](int i, int j) { return from[size_t(j) * size_t(c.w) + size_t(i)]; };
                const uint32_t upper = Mix(at(x0, y0), at(x1, y0), uint32_t(px & 255));
                const uint32_t lower = Mix(at(x0, y1), at(x1, y1), uint32_t(px & 255));
                const uint32_t want = Mix(upper, lower, uint32_t(py & 255));
                const uint32_t got = to[size_t(y) * size_t(c.toW) + size_t(x)];
                if (got != want) {
                    ++wrong;
                    ADD_FAILURE() << c.w << "x" << c.h << " to " << c.toW << "x" << c.toH << " at " << x << "," << y
                                  << ": " << std::hex << got << " want " << want;
                }
            }
        }
    }
}

} // namespace

// Colour products, packing and interpolation; rectangle containment and intersection.
#include <gtest/gtest.h>

#include <cmath>

#include "tesk/core/Color.h"
#include "tesk/core/TRect.h"

using Ovek::Color;
using Fendle::TRect;

TEST(Color, BuildsFromPackedWords)
{
    Color c(uint32_t(0x80FF0000));
    EXPECT_EQ(c, Color(255, 0, 0, 128));
    EXPECT_EQ(c.ToPacked(), 0x80FF0000u);
    // The alpha of the (rgb, alpha) form is taken as it is, not masked.
    Color d(uint32_t(0xAA123456), 300);
    EXPECT_EQ(d, Color(0x12, 0x34, 0x56, 300));
    EXPECT_EQ(d[3], 300);
    EXPECT_EQ(d.GetChannel(1), 0x34);
    d[0] = 7;
    EXPECT_EQ(d.r, 7);
    EXPECT_NE(d, Color(7, 0x34, 0x56, 299));
}

TEST(Color, ChannelProduct)
{
    EXPECT_EQ(Color(255, 128, 0, 255) * Color(128, 128, 255, 0), Color(128, 64, 0, 0));
    Color white = Ovek::kOpaqueWhite;
    Color any(12, 200, 255, 77);
    EXPECT_EQ(any * white, any);  // 255 is neutral
    EXPECT_EQ(any * Color(0, 0, 0, 0), Color(0, 0, 0, 0));
    // Channels outside 0..255 are clamped after the product.
    EXPECT_EQ(Color(1000, -50, 255, 255) * Color(255, 255, 255, 255), Color(255, 0, 255, 255));
}

TEST(Color, PackedMultiply)
{
    EXPECT_EQ(Ovek::PackedMultiply(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(Ovek::PackedMultiply(0x12345678, 0), 0u);
    // The same rule as the channel product, byte by byte.
    Color x(uint32_t(0xFF8000FF)), y(uint32_t(0x008080FF));
    EXPECT_EQ(Color(Ovek::PackedMultiply(0xFF8000FF, 0x008080FF)), x * y);
}

TEST(Color, LerpRoundsHalfToEven)
{
    Color from(0, 0, 0, 0), to(255, 255, 255, 255);
    EXPECT_EQ(Lerp(from, to, 0.5f), Color(128, 128, 128, 128));  // 127.5 -> 128
    EXPECT_EQ(Lerp(from, to, 0.002f), Color(1, 1, 1, 1));        // 0.51 -> 1
    EXPECT_EQ(Lerp(Color(0, 0, 0, 0), Color(5, 5, 5, 5), 0.5f), Color(2, 2, 2, 2));  // 2.5 -> 2
    EXPECT_EQ(Lerp(from, to, 1.0f), to);
    // Blend factors far outside [0, 1] saturate instead of overflowing the conversion.
    const Color far = Lerp(from, to, 1e30f);
    EXPECT_EQ(far.r, 2147483520);
    EXPECT_EQ(Lerp(from, to, -1e30f).g, -2147483520);
    EXPECT_EQ(Lerp(from, to, std::nanf("")).b, 0);
    // Channels at opposite int limits.
    const Color low(-2147483647 - 1, 0, 0, 0), high(2147483647, 0, 0, 0);
    EXPECT_EQ(Lerp(low, high, 0.5f).r, 0);
}

TEST(Rect, ContainsKeepsLeftAndTopEdgesOnly)
{
    TRect<int> r(10, 20, 5, 4);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(14, 23));
    EXPECT_FALSE(r.Contains(15, 20));
    EXPECT_FALSE(r.Contains(10, 24));
    EXPECT_FALSE(r.Contains(9, 21));
    // Edges past the int range: the sum does not wrap round to a negative right edge.
    const int big = 2147483000;
    TRect<int> far(big, big, 1000, 1000);
    EXPECT_TRUE(far.Contains(big + 500, big + 600));
    EXPECT_FALSE(far.Contains(big - 1, big));
    EXPECT_EQ(far.Right(), 2147483647);
    EXPECT_EQ(TRect<int>(-2147483000, 0, -1000, 0).Right(), -2147483647 - 1);
}

TEST(Rect, Intersection)
{
    struct Case { TRect<int> a, b, expected; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},   // touching edge
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},    // apart
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},     // inside
        {{-5, -5, 3, 3}, {-4, -20, 1, 100}, {-4, -5, 1, 3}},
        // Edges past the int range saturate; sizes between the int limits stay positive.
        {{2147483000, 0, 1000, 10}, {2147483500, 0, 10, 10}, {2147483500, 0, 10, 10}},
        {{2147483000, 0, 1000, 10}, {0, 0, 2147483647, 10}, {2147483000, 0, 647, 10}},
        {{-2147483647 - 1, 0, 2147483647, 1}, {-5, 0, 2147483647, 1}, {-5, 0, 4, 1}},
        {{-2147483647 - 1, 0, 2147483647, 1}, {-2147483647 - 1, 0, 2147483647, 1}, {-2147483647 - 1, 0, 2147483647, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Intersection(c.a, c.b), c.expected);
        EXPECT_EQ(Intersection(c.b, c.a), c.expected);
    }
}

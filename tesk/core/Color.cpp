// Channel access and the colour products.
#include "tesk/core/Color.h"

#include <algorithm>
#include <cmath>

namespace Ovek {

namespace {

int32_t ChannelProduct(int32_t x, int32_t y)
{
    // 64-bit so that channels far outside 0..255 cannot overflow before the clamp.
    int64_t product = (int64_t(x) * int64_t(y) + 255) >> 8;
    return int32_t(std::clamp<int64_t>(product, 0, 255));
}

// Largest float below 2^31: the widest value that still converts to int32_t.
constexpr float kLargestIntFloat = 2147483520.0f;

// Blends far outside [0, 1] (from content values) saturate at the int range; NaN gives 0.
int32_t ChannelLerp(int32_t x, int32_t y, float t)
{
    // The difference of two ints may not fit an int: taken in 64 bits.
    float value = float(x) + float(int64_t(y) - x) * t;
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, -kLargestIntFloat, kLargestIntFloat);
    return int32_t(std::nearbyint(value));
}

uint32_t PackedChannelProduct(uint32_t p, uint32_t q, int shift)
{
    uint32_t x = (p >> shift) & 0xFF;
    uint32_t y = (q >> shift) & 0xFF;
    return ((x * y + 255) >> 8) << shift;
}

} // namespace

int32_t& Color::operator[](int i)
{
    switch (i & 3) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    default: return a;
    }
}

int32_t Color::GetChannel(int i) const
{
    return const_cast<Color&>(*this)[i];
}

uint32_t Color::ToPacked() const
{
    auto byte = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

Color operator*(const Color& x, const Color& y)
{
    return Color(ChannelProduct(x.r, y.r), ChannelProduct(x.g, y.g),
                 ChannelProduct(x.b, y.b), ChannelProduct(x.a, y.a));
}

Color Lerp(const Color& x, const Color& y, float t)
{
    return Color(ChannelLerp(x.r, y.r, t), ChannelLerp(x.g, y.g, t),
                 ChannelLerp(x.b, y.b, t), ChannelLerp(x.a, y.a, t));
}

uint32_t PackedMultiply(uint32_t p, uint32_t q)
{
    return PackedChannelProduct(p, q, 24) | PackedChannelProduct(p, q, 16) |
           PackedChannelProduct(p, q, 8) | PackedChannelProduct(p, q, 0);
}

} // namespace Ovek

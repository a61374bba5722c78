// The engine's colour value: four integer channels and the one rule for combining them.
#pragma once

#include <cstdint>

namespace Ovek {

struct Color
{
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 0;

    constexpr Color() = default;
    constexpr Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    // From 0xAARRGGBB.
    constexpr explicit Color(uint32_t packed)
        : r(int32_t((packed >> 16) & 0xFF)), g(int32_t((packed >> 8) & 0xFF)),
          b(int32_t(packed & 0xFF)), a(int32_t(packed >> 24)) {}
    // Red, green and blue from the low 24 bits; alpha as given, not masked.
    constexpr Color(uint32_t rgb, int32_t alpha)
        : r(int32_t((rgb >> 16) & 0xFF)), g(int32_t((rgb >> 8) & 0xFF)),
          b(int32_t(rgb & 0xFF)), a(alpha) {}

    // Channel 0 red, 1 green, 2 blue, 3 alpha.
    int32_t& operator[](int i);
    int32_t operator[](int i) const { return GetChannel(i); }
    int32_t GetChannel(int i) const;

    // 0xAARRGGBB, each channel clamped to 0..255.
    uint32_t ToPacked() const;

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// Per channel (x*y + 255) >> 8 clamped to 0..255: 255 is neutral, 0 annihilates.
Color operator*(const Color& x, const Color& y);
// Per channel the nearest integer to x + (y - x)*t in single precision, ties to even.
Color Lerp(const Color& x, const Color& y, float t);
// The channel product on two packed 0xAARRGGBB words.
uint32_t PackedMultiply(uint32_t p, uint32_t q);

inline constexpr Color kOpaqueBlack{0, 0, 0, 255};
inline constexpr Color kOpaqueWhite{255, 255, 255, 255};

} // namespace Ovek

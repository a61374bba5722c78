// FloatColor: a colour of four float channels (0..255) whose arithmetic clamps every channel.
#pragma once

#include "tesk/core/Color.h"

#include <algorithm>

// Does colour arithmetic in floats, so fractions survive between steps. The operators and the
// conversion from Ovek::Color build their result through the four-float constructor, which clamps
// each channel to 0..255. Clamping therefore happens after each step, not at the end: 200 + 100 -
// 100 gives 155, not 200. The fields are public, and a direct write to one is not clamped.
struct FloatColor {
    float r = 255.0f;
    float g = 255.0f;
    float b = 255.0f;
    float a = 255.0f;

    FloatColor() = default;
    FloatColor(float red, float green, float blue, float alpha)
        : r(Clamp(red)), g(Clamp(green)), b(Clamp(blue)), a(Clamp(alpha)) {}
    explicit FloatColor(const Ovek::Color& color)
        : FloatColor(float(color.r), float(color.g), float(color.b), float(color.a)) {}

    static float Clamp(float value) { return std::clamp(value, 0.0f, 255.0f); }

    friend FloatColor operator+(const FloatColor& x, const FloatColor& y)
    {
        return FloatColor(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
    }
    // A channel that would go negative becomes 0.
    friend FloatColor operator-(const FloatColor& x, const FloatColor& y)
    {
        return FloatColor(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
    }
    // Alpha is scaled along with the colours: an opaque white times 0.5 has 127.5 in all four
    // channels.
    friend FloatColor operator*(const FloatColor& x, float factor)
    {
        return FloatColor(x.r * factor, x.g * factor, x.b * factor, x.a * factor);
    }
    friend FloatColor operator/(const FloatColor& x, float divisor)
    {
        return FloatColor(x.r / divisor, x.g / divisor, x.b / divisor, x.a / divisor);
    }
};

// Ovek::ColorizeColorMultiply: scales each channel of a colour by its own factor.
#pragma once

#include "tesk/core/Color.h"

namespace Ovek {

struct ColorizeColorMultiply
{
    float fr = 1.0f;
    float fg = 1.0f;
    float fb = 1.0f;
    float fa = 1.0f;

    // The nearest integers to the products, ties to even; nothing is clamped.
    Color operator()(const Color& colour) const;
};

} // namespace Ovek

// tesk::RenderState: the drawing state words a clip push saves and a graphics context writes.
#pragma once

#include "tesk/core/Color.h"

namespace tesk {

struct RenderState
{
    Ovek::Color mColor = Ovek::kOpaqueWhite;
    // Low 4 bits: blend mode 0..5, plus 8 for additive texture colour.
    int mDrawMode = 0;
    // true = bilinear, false = nearest.
    bool mFiltering = false;
};

} // namespace tesk

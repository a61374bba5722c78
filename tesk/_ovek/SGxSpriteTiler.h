// Ovek::SGxSpriteTiler: the sprite parameter that repeats the cel over a rectangle.
#pragma once

#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteParam.h"
#include "tesk/core/TRect.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

// The grid is anchored at the sprite's position and cut to the rectangle; rotation, scale
// and crossfade do not apply to tiled sprites.
class SGxSpriteTiler : public SGxSpriteParam {
public:
    SGxSpriteTiler(const Fendle::TRect<int>& rect, const TVector2<float>& spacing)
        : mRect(rect), mSpacing(spacing)
    {
    }

    void apply(SGxSpriteDrawParams& params) override { params.mTiler = this; }

    const Fendle::TRect<int>& rect() const { return mRect; }
    const TVector2<float>& spacing() const { return mSpacing; }

private:
    Fendle::TRect<int> mRect;
    TVector2<float> mSpacing;
};

} // namespace Ovek

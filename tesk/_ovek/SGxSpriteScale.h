// Ovek::SGxSpriteScale: the sprite parameter that scales the drawn quad.
#pragma once

#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteParam.h"

namespace Ovek {

class SGxSpriteScale : public SGxSpriteParam {
public:
    SGxSpriteScale(float x, float y) : mX(x), mY(y) {}

    void apply(SGxSpriteDrawParams& params) override { params.mScale = this; }

    float x() const { return mX; }
    float y() const { return mY; }
    void set(float x, float y)
    {
        mX = x;
        mY = y;
    }

private:
    float mX;
    float mY;
};

} // namespace Ovek

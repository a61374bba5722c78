// Ovek::SGxSpriteFramer: the sprite parameter that picks the cel; the plain one keeps the frame as set.
#pragma once

#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteParam.h"

namespace Ovek {

class SGxSpriteFramer : public SGxSpriteParam {
public:
    void apply(SGxSpriteDrawParams& params) override { params.mFramer = this; }

    // The sprite image's cels per row, per column and in all; 0 without an image.
    static int frameCols(const SGxSprite& sprite);
    static int frameRows(const SGxSprite& sprite);
    static int frameCount(const SGxSprite& sprite);
};

} // namespace Ovek

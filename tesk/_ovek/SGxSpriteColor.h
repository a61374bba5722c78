// Ovek::SGxSpriteColor: the sprite parameter that tints the sprite.
#pragma once

#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteParam.h"
#include "tesk/core/Color.h"

namespace Ovek {

// Supplies the colour that SGxSprite::render multiplies with the context's colour. The draw record
// gets a pointer to this object, so a colour set later shows at the next draw.
class SGxSpriteColor : public SGxSpriteParam {
public:
    explicit SGxSpriteColor(const Color& color) : mColor(color) {}

    void apply(SGxSpriteDrawParams& params) override { params.mColor = this; }

    const Color& color() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }

private:
    Color mColor;
};

} // namespace Ovek

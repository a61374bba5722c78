// Ovek::SGxSpriteMover: the base of sprite parameters that move the sprite over time.
#pragma once

#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteParam.h"

namespace Ovek {

// Game code derives its movers from this and moves the sprite's offset in update.
class SGxSpriteMover : public SGxSpriteParam {
public:
    void apply(SGxSpriteDrawParams& params) override { params.mMover = this; }
};

} // namespace Ovek

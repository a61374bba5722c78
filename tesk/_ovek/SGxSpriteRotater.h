// Ovek::SGxSpriteRotater: the base of sprite parameters that turn the sprite over time.
#pragma once

#include "tesk/_ovek/SGxSpriteDrawParams.h"
#include "tesk/_ovek/SGxSpriteParam.h"

namespace Ovek {

class SGxSpriteRotater : public SGxSpriteParam {
public:
    void apply(SGxSpriteDrawParams& params) override { params.mRotater = this; }
};

} // namespace Ovek

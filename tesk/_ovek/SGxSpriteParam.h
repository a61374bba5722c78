// Ovek::SGxSpriteParam: the base of what a sprite does beyond drawing a fixed cel.
#pragma once

#include "tesk/core/DLinked.h"
#include "tesk/core/GCRefable.h"

namespace Ovek {

class SGxSprite;
struct SGxSpriteDrawParams;

// A sprite holds its parameters in attach order, one reference each. Each parameter fills
// its slot of the draw record and may update the sprite once per drawn frame.
class SGxSpriteParam : public GCRefable, public DLinked<SGxSpriteParam> {
public:
    virtual void attach(SGxSprite&) {}
    virtual void detach(SGxSprite&) {}
    virtual void apply(SGxSpriteDrawParams& params) = 0;
    virtual void update(SGxSprite&, float) {}
};

} // namespace Ovek

// Ovek::FramerWrapper: the sprite framer driven by a frame animation bound to the sprite.
#pragma once

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/FrameToFrame.h"
#include "tesk/_ovek/SGxSpriteFramer.h"

namespace Ovek {

// Shows the nearer of the two frames the animation gives, without a crossfade.
class FramerWrapper : public SGxSpriteFramer, public AnimatorOf<FrameToFrame> {
public:
    void attach(SGxSprite& sprite) override;
    void update(SGxSprite& sprite, float seconds) override;

    // The image's rows x columns when attached.
    int frameCount() const { return mFrameCount; }

protected:
    int mFrameCount = 0;
};

} // namespace Ovek

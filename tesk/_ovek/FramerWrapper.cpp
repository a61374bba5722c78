// The frame wrapper: the animated frame pair shown as the nearer frame.
#include "tesk/_ovek/FramerWrapper.h"

#include "tesk/_ovek/SGxSprite.h"

namespace Ovek {

namespace {

// Past this blend the "to" frame is the nearer one.
constexpr float kNearerHalf = 0.5f;

} // namespace

void FramerWrapper::attach(SGxSprite& sprite) { mFrameCount = SGxSpriteFramer::frameCount(sprite); }

void FramerWrapper::update(SGxSprite& sprite, float seconds)
{
    FrameToFrame value(0, 0, 0);
    if (!evaluate(seconds, &value))
        return;
    const int frame = value.blend > kNearerHalf ? value.to : value.from;
    // Without frames (no image when attached) the sprite stays on its first cel.
    int shown = mFrameCount > 0 ? frame % mFrameCount : 0;
    if (shown < 0)
        shown += mFrameCount;
    sprite.setFrames(static_cast<uint8_t>(shown), 0, 0);
}

} // namespace Ovek

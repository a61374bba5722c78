// The crossfade wrapper: the animated blend becomes the sprite's crossfade weight.
#include "tesk/_ovek/CrossfadeFramerWrapper.h"

#include "tesk/_ovek/SGxSprite.h"

#include <algorithm>

namespace Ovek {

namespace {

// The blend 0..1 as a weight 0..255; weights above the half mark favour the second frame.
constexpr float kWeightScale = 256;
constexpr int kHalfWeight = 128;

} // namespace

void CrossfadeFramerWrapper::attach(SGxSprite& sprite)
{
    mImage = sprite.image();
    mFrameCount = SGxSpriteFramer::frameCount(sprite);
}

void CrossfadeFramerWrapper::update(SGxSprite& sprite, float seconds)
{
    FrameToFrame value(0, 0, 0);
    if (!evaluate(seconds, &value))
        return;
    const float scaled = std::clamp(value.blend * kWeightScale, 0.f, 255.f);
    sprite.setFrames(static_cast<uint8_t>(value.from), static_cast<uint8_t>(value.to), static_cast<uint8_t>(scaled));
}

void CrossfadeFramerWrapper::detach(SGxSprite& sprite)
{
    mImage.reset();
    const uint8_t frame = sprite.weight() > kHalfWeight ? sprite.secondFrame() : sprite.frame();
    sprite.setFrames(frame, 0, 0);
}

} // namespace Ovek

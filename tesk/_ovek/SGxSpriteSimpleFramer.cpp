// The simple framer's step: pauses, advance and the clamp after the last cel.
#include "tesk/_ovek/SGxSpriteSimpleFramer.h"

#include "tesk/_ovek/SGxSprite.h"
#include "tesk/core/Random.h"

namespace Ovek {

void SGxSpriteSimpleFramer::update(SGxSprite& sprite, float seconds)
{
    if (mRate == 0)
        return;
    float remaining = mRate * seconds;
    if (mPauseLeft > 0) {
        mPauseLeft -= seconds;
        if (mPauseLeft <= 0) {
            // The overshoot in seconds goes to the time unscaled.
            mTime -= mPauseLeft;
            mPauseLeft = 0;
            mResumed = true;
            remaining = crossPauses(remaining);
        } else {
            remaining = 0;
        }
    } else {
        remaining = crossPauses(remaining);
    }
    const int count = frameCount(sprite);
    const float n = static_cast<float>(count);
    mTime += remaining;
    const AnimaRange range{0, n, AnimaClamp_Const, mAfterEnd};
    const float shown = range.clamp(mTime, 0, n).time;
    if (mTime >= 2 * n)
        mTime = shown;
    int frame = static_cast<int>(shown);
    if (frame == count)
        --frame;
    sprite.setFrames(static_cast<uint8_t>(frame < 0 ? 0 : frame), 0, 0);
}

float SGxSpriteSimpleFramer::crossPauses(float remaining)
{
    const bool resumed = mResumed;
    mResumed = false;
    for (const auto& [position, range] : mPauses) {
        if (position >= mTime + remaining)
            break;
        // The entry a pause has just ended at is passed over, or the frame would stay there.
        if (position < mTime || (resumed && position == mTime))
            continue;
        remaining -= position - mTime;
        mTime = position;
        remaining -= tesk::RandomFloat(range.lowest, range.highest);
        if (remaining < 0) {
            mPauseLeft = -remaining;
            return 0;
        }
    }
    return remaining;
}

} // namespace Ovek

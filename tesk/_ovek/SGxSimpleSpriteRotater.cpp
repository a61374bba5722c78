// The simple rotater's swing: the target angle by mode, and the pivot kept in place.
#include "tesk/_ovek/SGxSimpleSpriteRotater.h"

#include "tesk/_ovek/SGxSprite.h"

#include <cmath>
#include <numbers>

namespace Ovek {

// Turns the sprite by the change between the last target angle and the one target() gives for the
// advanced time. The sprite's angle drops by that change while the pivot vector turns by it, and
// the offset absorbs the pivot's shift.
void SGxSimpleSpriteRotater::update(SGxSprite& sprite, float seconds)
{
    // target() divides by the period.
    if (mPeriod <= 0)
        return;
    if (!mStarted) {
        // The pivot is given for the unturned sprite.
        const float a = sprite.angle();
        // Done once, since later updates turn the pivot along with the sprite.
        if (a != 0) {
            const float c = std::cos(a), s = std::sin(a);
            mPivot = TVector2<float>(c * mPivot.x + s * mPivot.y, c * mPivot.y - s * mPivot.x);
        }
        mStarted = true;
    }
    mTime += seconds;
    if (mTime >= mPeriod)
        mTime -= mPeriod;
    const float goal = target();
    const float diff = goal - mAngle;
    mAngle = goal;
    sprite.setAngle(sprite.angle() - diff);
    const float c = std::cos(diff), s = std::sin(diff);
    const TVector2<float> old = mPivot;
    mPivot = TVector2<float>(c * old.x - s * old.y, s * old.x + c * old.y);
    const Vector3& offset = sprite.offset();
    // A pivot of (10, 0) turned a quarter becomes (0, 10), so the offset moves by (10, -10).
    sprite.setOffset(Vector3(offset.x + old.x - mPivot.x, offset.y + old.y - mPivot.y, offset.z));
}

float SGxSimpleSpriteRotater::target() const
{
    switch (mMode) {
    case kSweep:
        return mAmplitude / mPeriod * mTime;
    case kUpDown: {
        const float half = mPeriod / 2;
        // Amplitude 90 over period 4 gives 45 at time 1, 90 at 2 and 45 at 3.
        return mTime < half ? mTime * mAmplitude / half : mAmplitude + mAmplitude / half * (half - mTime);
    }
    case kSwing:
        return (1 - std::cos(2 * std::numbers::pi_v<float> * mTime / mPeriod)) * mAmplitude / 2;
    default:
        return 0;
    }
}

} // namespace Ovek

// Ovek::AmbientTrack: a set of short sounds played at random intervals, faded as a whole.
#include "tesk/sound/AmbientTrack.h"

namespace Ovek {
namespace {

// Fades this short or shorter happen at once.
constexpr float kShortestFade = 0.1f;

} // namespace

void AmbientTrack::Reset()
{
    mLevel = 0.0f;
    mFadeSpeed = 0.0f;
    mState = (mState & ~(kPaused | kFading)) | kStopped;
}

void AmbientTrack::Start(float fadeSeconds)
{
    mState &= ~(kPaused | kStopped);
    if (fadeSeconds > kShortestFade) {
        mState |= kFading;
        mFadeSpeed = 1.0f / fadeSeconds;
    } else {
        // A start without a fade is heard at once rather than staying at level 0.
        mState &= ~kFading;
        mLevel = mTargetLevel;
    }
}

void AmbientTrack::Stop(float fadeSeconds)
{
    mState = (mState & ~kPaused) | kStopped;
    if (fadeSeconds > kShortestFade) {
        mState |= kFading;
        mFadeSpeed = 1.0f / fadeSeconds;
    } else {
        mState &= ~kFading;
        Reset();
    }
}

void AmbientTrack::UpdateLevel(float elapsedSeconds)
{
    if (!IsFading() || (mState & kPaused))
        return;
    if (IsStopped()) {
        mLevel -= mFadeSpeed * elapsedSeconds;
        if (mLevel <= 0.0f) {
            mLevel = 0.0f;
            mState &= ~kFading;
            Reset();
        }
        return;
    }
    mLevel += mFadeSpeed * elapsedSeconds;
    if (mLevel >= mTargetLevel) {
        mLevel = mTargetLevel;
        mState &= ~kFading;
    }
}

void AmbientTrack::Update(float elapsedSeconds, float masterLevel)
{
    if ((mState & kPaused) || (IsStopped() && !IsFading()))
        return;
    UpdateLevel(elapsedSeconds);
}

} // namespace Ovek

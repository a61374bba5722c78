// Ovek::SGxSpriteSimpleFramer: the framer that runs through the cels at a rate, with pauses at set positions.
#pragma once

#include "tesk/_ovek/AnimaRange.h"
#include "tesk/_ovek/SGxSpriteFramer.h"

#include <map>

namespace Ovek {

// The time counts in frames. Reaching a pause position stops the frame for a random length
// drawn from the entry's range; past the last cel the time is clamped by the mode after it.
class SGxSpriteSimpleFramer : public SGxSpriteFramer {
public:
    struct PauseRange
    {
        float lowest = 0;
        float highest = 0;
    };

    SGxSpriteSimpleFramer(float rate, AnimaClampMode afterEnd) : mRate(rate), mAfterEnd(afterEnd) {}

    void update(SGxSprite& sprite, float seconds) override;

    // Frame position -> range of pause lengths.
    std::map<float, PauseRange>& pauses() { return mPauses; }
    float time() const { return mTime; }
    void setTime(float frames) { mTime = frames; }
    float pauseLeft() const { return mPauseLeft; }
    float rate() const { return mRate; }

private:
    // How much of the advance is left after the pauses the step crosses.
    float crossPauses(float remaining);

    float mTime = 0;
    float mRate;
    float mPauseLeft = 0;
    AnimaClampMode mAfterEnd;
    std::map<float, PauseRange> mPauses;
    // Set when a pause has just run out, so the entry that started it is not met again.
    bool mResumed = false;
};

} // namespace Ovek

// Ovek::AnimaControl: play rate, time, range and clamp modes of animations; the animation clock.
#pragma once

#include "tesk/_ovek/AnimaEvent.h"
#include "tesk/_ovek/AnimaRange.h"
#include "tesk/core/DLinkedList.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Generator.h"

#include <cstdint>

namespace Ovek {

class AbstractAnima;

// The animation clock: the millisecond time at the last UpdateAnimaClock, 0 before it.
// The game's drawing step sets it once per drawn frame, before the scene is drawn.
void UpdateAnimaClock();
uint32_t AnimaClock();

// Time advances lazily: a control moves only when one of its animations is evaluated, and
// at most once per clock value however many animators ask. Its own generator raises
// AnimaEvent for start, stop and leaving the range.
class AnimaControl : public GCRefable, public Generator<AnimaEvent> {
public:
    AnimaControl(float start, float end, AnimaClampMode before, AnimaClampMode after);
    ~AnimaControl() override;

    void play();
    void stop();
    void setPaused(bool paused);
    void setTime(float t, bool refresh);
    void setRange(float start, float end);
    void setClamp(AnimaClampMode before, AnimaClampMode after);
    // Every animation of the control is evaluated, at the shown time, the next time its
    // animator is evaluated, even when the control does not play.
    void refresh();
    // Moves the control once per clock value by rate x frame seconds (or by the real
    // elapsed time when the absolute-time flag is set).
    void tick(float frameSeconds);
    // Returns whether the time left the range.
    bool update(float seconds);
    bool serialize(VFS::IOArchive& ar);

    float rate() const { return mRate; }
    void setRate(float rate) { mRate = rate; }
    bool absoluteTime() const { return mAbsoluteTime; }
    void setAbsoluteTime(bool on) { mAbsoluteTime = on; }
    bool isPlaying() const { return mPlaying; }
    const AnimaRange& range() const { return mRange; }
    float time() const { return mTime; }
    float shownTime() const { return mShownTime; }
    uint32_t clockStamp() const { return mClockStamp; }

private:
    friend class AbstractAnima;

    void raise(int kind);

    float mRate = 1;
    uint32_t mClockStamp;
    bool mAbsoluteTime = false;
    bool mPlaying = false;
    AnimaRange mRange;
    float mTime;
    float mShownTime;
    // Each membership holds one counted reference to its animation.
    DLinkedList<AbstractAnima, 0> mAnimas;
};

} // namespace Ovek

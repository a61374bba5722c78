// The animation clock and the time controller of animations.
#include "tesk/_ovek/AnimaControl.h"

#include "tesk/_ovek/AbstractAnima.h"
#include "tesk/_ovek/AbstractAnimator.h"
#include "tesk/core/VfsSerialize.h"
#include "tesk/thread/MsTimer.h"

#include <atomic>

namespace Ovek {

namespace {

// Set by the frame loop, read by controls made on a location's loading thread as well.
std::atomic<uint32_t> gAnimaClock{0};

// Milliseconds to seconds for controls that follow real elapsed time.
constexpr float kSecondsPerMs = 0.001f;

} // namespace

void UpdateAnimaClock() { gAnimaClock.store(static_cast<uint32_t>(GetTimeMs()), std::memory_order_relaxed); }

uint32_t AnimaClock() { return gAnimaClock.load(std::memory_order_relaxed); }

// The stamp starts at the current clock, so a control made and played within one clock value first
// moves at the next.
AnimaControl::AnimaControl(float start, float end, AnimaClampMode before, AnimaClampMode after)
    : mClockStamp(AnimaClock()), mRange{start, end, before, after}, mTime(start), mShownTime(start)
{
}

AnimaControl::~AnimaControl()
{
    // Front() is asked again on each pass: the loop relies on setControl(nullptr) taking the
    // animation out of mAnimas.
    while (AbstractAnima* animation = mAnimas.Front())
        animation->setControl(nullptr);
}

void AnimaControl::raise(int kind) { Generate(AnimaEvent{this, kind}); }

void AnimaControl::play()
{
    if (mPlaying)
        return;
    mPlaying = true;
    // Without a new stamp, an absolute-time control could count the time it stood still as played.
    mClockStamp = AnimaClock();
    refresh();
    raise(AnimaEvent::kStarted);
}

void AnimaControl::stop()
{
    if (!mPlaying)
        return;
    mPlaying = false;
    raise(AnimaEvent::kStopped);
}

void AnimaControl::setPaused(bool paused)
{
    if (paused)
        stop();
    else
        play();
}

void AnimaControl::setTime(float t, bool refreshAnimas)
{
    mTime = mShownTime = t;
    if (refreshAnimas)
        refresh();
}

void AnimaControl::setRange(float start, float end)
{
    mRange.start = start;
    mRange.end = end;
}

void AnimaControl::setClamp(AnimaClampMode before, AnimaClampMode after)
{
    mRange.before = before;
    mRange.after = after;
}

void AnimaControl::refresh()
{
    for (AbstractAnima& animation : mAnimas) {
        animation.setChanged(true);
        if (AbstractAnimator* animator = animation.animator())
            animator->attach(&animation);
    }
}

void AnimaControl::tick(float frameSeconds)
{
    const uint32_t now = AnimaClock();
    if (mClockStamp == now)
        return;
    const uint32_t old = mClockStamp;
    // Stamped before the checks below, so a stopped control uses up the clock value too and does
    // not catch up later.
    mClockStamp = now;
    if (!mPlaying || frameSeconds == 0)
        return;
    // The unsigned difference stays right when the clock wraps: from 4294967290 to 10 gives 16 ms,
    // or 0.016 s.
    if (mAbsoluteTime)
        frameSeconds = static_cast<float>(now - old) * kSecondsPerMs;
    update(frameSeconds);
}

bool AnimaControl::update(float seconds)
{
    mTime += mRate * seconds;
    const AnimaClampResult clamped = mRange.clamp(mTime, mRange.start, mRange.end);
    mShownTime = clamped.time;
    // PingPong gives side 0 on its way back, and mTime keeps the unfolded time so the direction is
    // not lost: in range 0 to 1, mTime 1.25 shows 0.75. At 2.25 the side is 1 and both times
    // become 0.25.
    if (clamped.side == 0)
        return false;
    mTime = clamped.time;
    const AnimaClampMode mode = clamped.side < 0 ? mRange.before : mRange.after;
    if (mode == AnimaClamp_Once)
        mTime = mShownTime = clamped.side < 0 ? mRange.end : mRange.start;
    // The time is already final here, so listeners of kStopped see it; kLeftRange follows.
    if (mode == AnimaClamp_Const || mode == AnimaClamp_Once)
        setPaused(true);
    raise(AnimaEvent::kLeftRange);
    return true;
}

bool AnimaControl::serialize(VFS::IOArchive& ar)
{
    VFS::SerializeAttr(ar, "PlayRate", mRate, 1.0f);
    VFS::SerializeAttr(ar, "Time", mTime, 0.0f);
    mAbsoluteTime = VFS::SerializeFlagAttr(ar, "AbsTime", mAbsoluteTime);
    // The result tells only whether the Clamp and Range tags were entered; a missing attribute
    // does not fail the read.
    return mRange.serialize(ar);
}

} // namespace Ovek

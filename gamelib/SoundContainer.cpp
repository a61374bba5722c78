// gamelib::SoundContainer: one sound player with fades carried out on the game update, and
// a start or stop that may wait for a delay.
#include "gamelib/SoundContainer.h"

#include <algorithm>

#include "tesk/core/SharedHandle.h"
#include "tesk/sound/SoundInstance.h"

namespace gamelib {

using tesk::mem::SharedHandle;
using tesk::sound::SoundInstance;

// Plays a sound through a weak handle: methods lock the handle for each access, and a failed lock
// means the instance is gone. Play and Stop only set up a fade, and OnGameUpdate then moves the
// volume on each update. An elapsed time below zero means that fade is not running. A copy shares
// the handle, so both containers then act on the same instance.
SoundContainer::SoundContainer(const SoundContainer& other)
    : GCRefable(other), Ovek::Subscriber<event::GameUpdate>(other)
{
    *this = other;
}

SoundContainer& SoundContainer::operator=(const SoundContainer& other)
{
    if (this == &other)
        return *this;
    // The new reference is taken before the old one is dropped, because both containers may hold
    // the same handle and its last reference must not go in between.
    if (other.mHandle)
        SharedHandle::AddWeak(other.mHandle);
    SoundInstance::ReleaseRef(mHandle);
    mSound = other.mSound;
    mHandle = other.mHandle;
    mTargetVolume = other.mTargetVolume;
    mPitch = other.mPitch;
    mPan = other.mPan;
    mLooped = other.mLooped;
    mFadeInElapsed = other.mFadeInElapsed;
    mFadeInLength = other.mFadeInLength;
    mFadeOutElapsed = other.mFadeOutElapsed;
    mFadeOutLength = other.mFadeOutLength;
    mPending = other.mPending;
    mStopPending = other.mStopPending;
    mDelay = other.mDelay;
    mElapsed = other.mElapsed;
    return *this;
}

SoundContainer::~SoundContainer()
{
    SoundInstance::ReleaseRef(mHandle);
}

// A non-null result carries a reference that the caller must give back with ReleaseInstanceRef.
SoundInstance* SoundContainer::LockInstance() const
{
    return SharedHandle::LockAs<SoundInstance>(mHandle);
}

void SoundContainer::SetInstanceVolume(float volume)
{
    if (SoundInstance* instance = LockInstance()) {
        instance->mVolume = volume;
        tesk::sound::ReleaseInstanceRef(instance);
    }
}

bool SoundContainer::IsAlive() const
{
    SoundInstance* instance = LockInstance();
    if (!instance)
        return false;
    tesk::sound::ReleaseInstanceRef(instance);
    return true;
}

float SoundContainer::CurrentVolume() const
{
    float volume = 0.0f;
    if (SoundInstance* instance = LockInstance()) {
        volume = instance->mVolume;
        tesk::sound::ReleaseInstanceRef(instance);
    }
    return volume;
}

// The values are kept even with no instance to set. During a fade the new volume becomes the level
// the fade works with, and the next update overwrites the instance's volume.
void SoundContainer::SetPlayingValues(float volume, float pan, float pitch)
{
    if (SoundInstance* instance = LockInstance()) {
        instance->mVolume = volume;
        instance->mPan = pan;
        instance->SetPitch(pitch);
        tesk::sound::ReleaseInstanceRef(instance);
    }
    mPan = pan;
    mPitch = pitch;
    mTargetVolume = volume;
}

void SoundContainer::StopNow()
{
    tesk::sound::StopAndReleaseHandle(mHandle);
}

// On false the earlier handle, fades and pending action are untouched. The caller's params are
// changed: the cursor pan and the randomized values stay in them.
bool SoundContainer::Play(SoundParams& params, float pan)
{
    if (!mSound)
        return false;
    SoundInstance* instance = mSound->NewInstance();
    if (!instance)
        return false;
    // One subscription serves every later play.
    if (!mSubscribed) {
        SubscribeGameUpdate(this);
        mSubscribed = true;
    }
    if (params.mUseCursorPan)
        params.mPan = pan;
    params.Randomize(!params.mUseCursorPan);
    if (params.mFadeIn > 0.0f) {
        instance->mVolume = 0.0f;
        // ResetFades still sees the earlier instance here and may take its volume as the target,
        // so the target is set after it.
        ResetFades();
        mFadeInElapsed = 0.0f;
        mFadeInLength = params.mFadeIn;
        mTargetVolume = params.mVolume;
    } else {
        instance->mVolume = params.mVolume;
    }
    instance->SetPitch(params.mPitch);
    instance->mPan = params.mPan;
    instance->Play(0.0f, params.mLooped);
    SoundInstance::ReleaseRef(mHandle);
    mHandle = instance->Handle();
    // The weak reference is added before the reference from NewInstance is given back, so the
    // handle stays valid throughout.
    SharedHandle::AddWeak(mHandle);
    tesk::sound::ReleaseInstanceRef(instance);
    mLooped = params.mLooped;
    mPan = params.mPan;
    mPitch = params.mPitch;
    ResetPending();
    return true;
}

void SoundContainer::Stop(const SoundParams& params)
{
    ResetPending();
    SoundInstance* instance = LockInstance();
    if (!instance)
        return;
    tesk::sound::ReleaseInstanceRef(instance);
    // This takes the instance's present volume as the target, so a fade-out begins where an
    // unfinished fade-in had got to.
    ResetFades();
    if (params.mFadeOut > 0.0f) {
        mFadeOutElapsed = 0.0f;
        mFadeOutLength = params.mFadeOut;
    } else {
        StopNow();
    }
}

// Stops without a fade; with onlyWhenLooped a sound last played unlooped is left to end by itself.
void SoundContainer::Release(bool onlyWhenLooped)
{
    if (onlyWhenLooped && !mLooped)
        return;
    ResetFades();
    StopNow();
}

void SoundContainer::OnGameUpdate(float elapsedSeconds)
{
    if (mFadeOutElapsed >= 0.0f) {
        mFadeOutElapsed = std::clamp(mFadeOutElapsed + elapsedSeconds, 0.0f, mFadeOutLength);
        // The length is above zero, as Stop starts no other fade. From volume 0.4 over 2 seconds,
        // the level after 0.5 seconds is 1.5 / 2 * 0.4 = 0.3.
        const float level = (mFadeOutLength - mFadeOutElapsed) / mFadeOutLength * mTargetVolume;
        if (level <= 0.0f) {
            ResetFades();
            StopNow();
        } else {
            SetInstanceVolume(level);
        }
    } else if (mFadeInElapsed >= 0.0f) {
        mFadeInElapsed = std::clamp(mFadeInElapsed + elapsedSeconds, 0.0f, mFadeInLength);
        // The rise is towards 1 and is cut at the target, so a target of 0.5 with a length of 2
        // seconds is reached after 1 second.
        const float volume = std::clamp(mFadeInElapsed / mFadeInLength, 0.0f, mTargetVolume);
        SetInstanceVolume(volume);
        if (volume >= mTargetVolume)
            ResetFades();
    }
}

void SoundContainer::ResetFades()
{
    mFadeInElapsed = mFadeOutElapsed = -1.0f;
    mFadeInLength = mFadeOutLength = 0.0f;
    if (SoundInstance* instance = LockInstance()) {
        mTargetVolume = instance->mVolume;
        tesk::sound::ReleaseInstanceRef(instance);
    }
}

// A later call replaces the waiting action and restarts its count; a successful Play or any Stop
// cancels it.
void SoundContainer::SetPending(float delaySeconds, bool stop)
{
    mPending = true;
    mStopPending = stop;
    mDelay = delaySeconds;
    mElapsed = 0.0f;
}

void SoundContainer::ResetPending()
{
    mPending = false;
    mStopPending = false;
    mElapsed = 0.0f;
}

} // namespace gamelib

// gamelib::SoundContainer: one sound player with fades carried out on the game update, and
// a start or stop that may wait for a delay.
#pragma once

#include "gamelib/GameUpdate.h"
#include "gamelib/SoundParams.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/Subscriber.h"
#include "tesk/sound/Sound.h"

namespace tesk::mem {
struct SharedHandle;
}

namespace tesk::sound {
class SoundInstance;
}

namespace gamelib {

class SoundContainer : public Ovek::GCRefable, public Ovek::Subscriber<event::GameUpdate> {
public:
    SoundContainer() = default;
    // The copy shares the sound and the instance, keeps the fades and pending flags, and
    // has no subscription of its own.
    SoundContainer(const SoundContainer& other);
    SoundContainer& operator=(const SoundContainer& other);
    ~SoundContainer() override;

    // Starts the sound with values drawn from params; the pan argument is used only with
    // the params' cursor-pan flag. False, with nothing changed, when no instance is made.
    bool Play(SoundParams& params, float pan);
    // Fades out over the params' fade-out, or stops at once; clears the pending flags.
    void Stop(const SoundParams& params);
    // Stops at once; with onlyWhenLooped a one-shot is left to play out.
    void Release(bool onlyWhenLooped);
    void OnGameUpdate(float elapsedSeconds);
    void OnEvent(event::GameUpdate& payload) override { OnGameUpdate(payload.dt); }
    void ResetFades();

    // A start (or, with stop, a stop) that waits for delay seconds of updates.
    void SetPending(float delaySeconds, bool stop);
    void ResetPending();
    bool IsPending() const { return mPending; }
    bool IsStopPending() const { return mStopPending; }
    float Delay() const { return mDelay; }
    float& Elapsed() { return mElapsed; }

    void SetSound(tesk::sound::SoundRef sound) { mSound = std::move(sound); }
    tesk::sound::Sound* GetSound() const { return mSound.get(); }
    // Weak: the instance may be gone.
    tesk::mem::SharedHandle* Handle() const { return mHandle; }
    float TargetVolume() const { return mTargetVolume; }
    bool IsLooped() const { return mLooped; }
    // The pan the last play started with.
    float PlayedPan() const { return mPan; }
    void SetLooped(bool looped) { mLooped = looped; }
    // The instance still plays.
    bool IsAlive() const;
    // The playing instance's volume (0 when it is gone).
    float CurrentVolume() const;
    // The pan and the pitch (semitones) the sound was last started or set with.
    float PlayingPan() const { return mPan; }
    float PlayingPitch() const { return mPitch; }
    // Sets the playing instance's volume, pan and pitch (semitones) at once.
    void SetPlayingValues(float volume, float pan, float pitch);

private:
    // The instance with a strong reference for the caller, or null.
    tesk::sound::SoundInstance* LockInstance() const;
    void SetInstanceVolume(float volume);
    void StopNow();

    tesk::sound::SoundRef mSound;
    tesk::mem::SharedHandle* mHandle = nullptr;
    float mTargetVolume = 0.0f;
    float mPitch = 0.0f;
    float mPan = 0.0f;
    bool mLooped = false;
    float mFadeInElapsed = -1.0f;  // -1: no fade-in
    float mFadeInLength = 0.0f;
    float mFadeOutElapsed = -1.0f;  // -1: no fade-out
    float mFadeOutLength = 0.0f;
    bool mSubscribed = false;
    bool mPending = false;
    bool mStopPending = false;
    float mDelay = 0.0f;
    float mElapsed = 0.0f;
};

} // namespace gamelib

// tesk::sound::SoundInstance: one playing channel of a sound, driven by the sound thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "tesk/core/SharedObject.h"
#include "tesk/sound/Sound.h"
#include "tesk/thread/MTSingleReaderQueue.h"

namespace tesk::sound {

// Reached through its pooled SharedHandle. Users write volume, pan and frequency; the
// sound thread applies changed values to the channel at its next pass. The link field
// (the queue item) chains the instance in the new-instance queue or the live list.
class SoundInstance : public tesk::mem::SharedObject,
                      public tesk::collections::MTSingleReaderQueue<SoundInstance>::Item {
public:
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void Visit(SoundInstance* instance) = 0;
    };

    explicit SoundInstance(Sound* sound);
    ~SoundInstance() override;

    // The record is reclaimed by the sound thread, not by the last Release.
    void Destroy() override {}

    virtual void EmptyHook() {}
    virtual void ChannelPause() = 0;
    // Continues without restarting.
    virtual void ChannelResume() = 0;
    virtual bool IsChannelPlaying() = 0;
    // Applies the loop flag and starts from the beginning.
    virtual void ChannelPlay() = 0;
    virtual void ChannelStop() = 0;
    virtual void ChannelSetPan(float pan) = 0;
    virtual void ChannelSetFrequency(int hz) = 0;
    virtual void ChannelSetVolume(float volume) = 0;
    virtual void ChannelUnused() {}
    // Destroys the instance in place and gives its record back; true when it is gone.
    virtual bool ReturnToPool() = 0;

    void Play(float fadeInSeconds, bool loop);
    void Stop(float fadeOutSeconds);
    void SetPitch(float semitones);
    // 0..1 from the running fade, now.
    float FadeLevel();
    // One pass of the sound thread; false when the instance went back to its pool.
    bool Update();

    static void VisitAll(Visitor& visitor);
    // Drops a weak reference (null-safe).
    static void ReleaseRef(tesk::mem::SharedHandle* handle);

    Sound* GetSound() const { return mSound.get(); }

    // Level change per ms of the running fade: above 0 fading in, below 0 fading out.
    float FadeRate() const { return Unpack(mFade.load()).rate; }

    SoundRef mSound;
    // Written by game threads (several may share one instance through a Music), applied
    // by the sound thread at its next pass.
    std::atomic<bool> mLoop{false};
    std::atomic<float> mVolume{1.0f};
    std::atomic<int> mFrequency{44100};
    std::atomic<float> mPan{0.0f};
    // The last values sent to the channel, by the sound thread (the volume also by Play
    // before it starts the channel).
    std::atomic<float> mAppliedVolume{-1.0f};
    int mAppliedFrequency = 44100;
    float mAppliedPan = 0.0f;
    // Set by Stop, taken by the sound thread's pass.
    std::atomic<bool> mStopRequested{false};
    // Owned by the sound thread.
    bool mHeld = true;

private:
    // A fade: the ms it started and its rate. Both live in one word, so the sound thread
    // never sees the start of one fade with the rate of another, and its end of a fade-in
    // never undoes a fade that a game thread has just begun.
    struct Fade {
        uint32_t start = 0;
        float rate = 0.0f;
    };
    static uint64_t Pack(Fade fade);
    static Fade Unpack(uint64_t word);
    void SetFade(uint32_t start, float rate) { mFade.store(Pack({start, rate})); }

    std::atomic<uint64_t> mFade{0};

    void ApplyVolume(float level);
};

// True while the instance behind the handle exists and plays.
bool IsHandlePlaying(tesk::mem::SharedHandle* handle);
// Stops the instance at once when it still exists, drops the variable's weak reference
// and clears the variable.
void StopAndReleaseHandle(tesk::mem::SharedHandle*& handle);
// Drops a strong reference (null-safe).
void ReleaseInstanceRef(SoundInstance* instance);

} // namespace tesk::sound

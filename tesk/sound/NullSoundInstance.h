// tesk::sound::NullSoundInstance: a silent channel that only keeps time.
#pragma once

#include <atomic>
#include <cstdint>

#include "tesk/sound/SoundInstance.h"

namespace tesk::sound {

class InstancePool;

// Counts as playing until its end time: a short while after ChannelPlay.
class NullSoundInstance : public SoundInstance {
public:
    // How long a started channel counts as playing.
    static constexpr uint32_t kOneShotMs = 350;
    static constexpr uint32_t kLoopedMs = 150;

    NullSoundInstance(Sound* sound, InstancePool& pool);

    void ChannelPause() override { mPaused = true; }
    void ChannelResume() override { mPaused = false; }
    bool IsChannelPlaying() override;
    void ChannelPlay() override;
    void ChannelStop() override;
    void ChannelSetPan(float) override {}
    void ChannelSetFrequency(int) override {}
    void ChannelSetVolume(float) override {}
    bool ReturnToPool() override;

private:
    InstancePool& mPool;
    // Set by Play on a game thread and by the sound thread's stop; read by both.
    std::atomic<uint32_t> mEndTime;
    std::atomic<bool> mPaused{false};
};

} // namespace tesk::sound

// tesk::sound::BassSoundInstance: a channel of the audio library, a sample play or a stream.
#pragma once

#include <cstdint>

#include "tesk/sound/SoundInstance.h"

namespace tesk::sound {

// Maps the channel operations of SoundInstance onto one library handle, which the instance holds
// from construction to destruction; its memory is a record of the pool it was built in and goes
// back there through ReturnToPool.
class InstancePool;

class BassSoundInstance : public SoundInstance {
public:
    BassSoundInstance(Sound* sound, InstancePool& pool, uint32_t channel, bool stream);
    ~BassSoundInstance() override;

    void ChannelPause() override;
    void ChannelResume() override;
    bool IsChannelPlaying() override;
    void ChannelPlay() override;
    void ChannelStop() override;
    void ChannelSetPan(float pan) override;
    void ChannelSetFrequency(int hz) override;
    void ChannelSetVolume(float volume) override;
    bool ReturnToPool() override;

    uint32_t Channel() const { return mChannel; }

private:
    InstancePool& mPool;
    uint32_t mChannel;
    // Decides how the handle is ended: a stream is freed, a sample channel stopped.
    bool mStream;
};

} // namespace tesk::sound

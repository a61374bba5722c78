// tesk::sound::BassSound: a sound of the audible device; effects are decoded whole.
#pragma once

#include <atomic>
#include <cstdint>

#include "tesk/sound/Sound.h"

namespace tesk::sound {

class DeviceBass;

class BassSound : public Sound {
public:
    // Simultaneous plays of one effect.
    static constexpr uint32_t kMaxPlays = 10;

    BassSound(DeviceBass& device, const nstd::string& name, int kind) : Sound(name, kind), mDevice(device) {}
    ~BassSound() override;

    SoundInstance* CreateInstance() override;
    void Unload() override;
    // Decodes name + ".ogg", else name + ".wav"; a file that is missing or cannot be
    // decoded leaves the sound silent for good.
    void LoadSample();

    bool HasSample() const { return mSample.load() != 0; }
    bool LoadFailed() const { return mLoadFailed.load(); }

private:
    SoundInstance* CreateMusicInstance();
    SoundInstance* CreateEffectInstance();

    DeviceBass& mDevice;
    std::atomic<uint32_t> mSample{0};
    std::atomic<bool> mLoadFailed{false};
};

} // namespace tesk::sound

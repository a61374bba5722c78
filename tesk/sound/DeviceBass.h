// tesk::sound::DeviceBass: the audible device over the bound audio library.
#pragma once

#include "tesk/sound/Device.h"
#include "tesk/sound/InstancePool.h"

namespace tesk::sound {

class DeviceBass : public Device {
public:
    // None when the audio library cannot be bound or started.
    static DeviceBass* Create();
    ~DeviceBass() override;

    Sound* CreateSound(const nstd::string& name, int kind) override;
    Music* CreateMusic(Sound* sound) override;
    void LoadSounds() override;

    InstancePool& Pool() { return mPool; }

private:
    DeviceBass();
    InstancePool mPool;
};

} // namespace tesk::sound

// tesk::sound::DeviceNull: the silent device, used when no output is wanted or possible.
#pragma once

#include "tesk/sound/Device.h"
#include "tesk/sound/InstancePool.h"

namespace tesk::sound {

class DeviceNull : public Device {
public:
    DeviceNull();
    Sound* CreateSound(const nstd::string& name, int kind) override;
    Music* CreateMusic(Sound* sound) override;
    void LoadSounds() override {}

    InstancePool& Pool() { return mPool; }

private:
    InstancePool mPool;
};

} // namespace tesk::sound

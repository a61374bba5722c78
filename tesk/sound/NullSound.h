// tesk::sound::NullSound: a sound of the silent device; it has no data.
#pragma once

#include "tesk/sound/Sound.h"

namespace tesk::sound {

class DeviceNull;

class NullSound : public Sound {
public:
    NullSound(DeviceNull& device, const nstd::string& name, int kind) : Sound(name, kind), mDevice(device) {}
    SoundInstance* CreateInstance() override;

private:
    DeviceNull& mDevice;
};

} // namespace tesk::sound

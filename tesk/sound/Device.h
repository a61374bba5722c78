// tesk::sound::Device: the back end the sound system plays through.
#pragma once

#include "tesk/core/nstd_string.h"

namespace tesk::sound {

class Sound;
class Music;

class Device {
public:
    virtual ~Device() = default;
    // A new sound for the normalised name (letter case kept), or none.
    virtual Sound* CreateSound(const nstd::string& name, int kind) = 0;
    // A new Music around a fresh, stopped instance of the sound, or none.
    virtual Music* CreateMusic(Sound* sound) = 0;
    // Loads the data of every registered sound that someone holds.
    virtual void LoadSounds() = 0;
};

} // namespace tesk::sound

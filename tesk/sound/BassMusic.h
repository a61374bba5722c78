// tesk::sound::BassMusic: the Music of the audible device.
#pragma once

#include "tesk/sound/Music.h"

namespace tesk::sound {

class BassMusic : public Music {
public:
    using Music::Music;
};

} // namespace tesk::sound

// tesk::sound::NullMusic: the Music of the silent device.
#pragma once

#include "tesk/sound/Music.h"

namespace tesk::sound {

class NullMusic : public Music {
public:
    using Music::Music;
};

} // namespace tesk::sound

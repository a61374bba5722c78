// How both back ends make a Music: around a fresh instance that the Music alone holds.
#pragma once

#include "tesk/sound/Music.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"

namespace tesk::sound {

template <class M>
Music* MakeMusic(Sound* sound)
{
    SoundInstance* instance = sound->NewInstance();
    if (!instance)
        return nullptr;
    Music* music = new M(instance);
    ReleaseInstanceRef(instance);  // the Music's own reference remains
    return music;
}

} // namespace tesk::sound

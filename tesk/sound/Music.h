// tesk::sound::Music: the one shared player of a music sound.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"

namespace tesk::sound {

class Sound;
class SoundInstance;

// Everybody who asks for one track by name controls the same instance. The Music holds
// the instance's only outside strong reference.
class Music : public Ovek::GCRefable {
public:
    // Takes a strong reference on the instance.
    explicit Music(SoundInstance* instance);
    ~Music() override;

    // The Music of that sound (kind 1 unless the name was first asked for as an effect),
    // made on first request; none when no instance can be made, and nothing is registered.
    static boost::intrusive_ptr<Music> Get(const nstd::string& name);
    static void StopAll(float fadeOutSeconds);

    void Play(float fadeInSeconds, bool loop);
    void Stop(float fadeOutSeconds);
    void Pause();
    void Resume();
    bool IsPlaying();
    // Playing, but on its way out: a fade-out runs.
    bool IsFadingOut() const;
    const nstd::string& GetName() const;
    SoundInstance* GetInstance() const { return mInstance; }

private:
    SoundInstance* mInstance;
};

using MusicRef = boost::intrusive_ptr<Music>;

} // namespace tesk::sound

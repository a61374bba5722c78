// tesk::sound::Music: the one shared player of a music sound.
#include "tesk/sound/Music.h"

#include <map>

#include "tesk/core/SharedHandle.h"
#include "tesk/sound/Device.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundLocks.h"
#include "tesk/sound/SoundSystem.h"

namespace tesk::sound {
namespace {

// Sound (by address) to its Music; holds no references.
std::map<const Sound*, Music*>& MusicRegistry()
{
    static std::map<const Sound*, Music*> registry;
    return registry;
}

tesk::thread::Semaphore& MusicLock()
{
    static tesk::thread::Semaphore lock(1, 1);
    return lock;
}

} // namespace

Music::Music(SoundInstance* instance) : mInstance(instance)
{
    tesk::mem::SharedHandle::Lock(instance->Handle());
}

Music::~Music()
{
    {
        LockGuard guard(MusicLock());
        if (mInstance->FadeRate() >= 0.0f)
            mInstance->Stop(0.0f);
        auto found = MusicRegistry().find(mInstance->GetSound());
        if (found != MusicRegistry().end() && found->second == this)
            MusicRegistry().erase(found);
    }
    ReleaseInstanceRef(mInstance);
}

MusicRef Music::Get(const nstd::string& name)
{
    LockGuard guard(MusicLock());
    SoundRef sound = Sound::Get(name, kMusic);
    if (!sound)
        return nullptr;
    auto found = MusicRegistry().find(sound.get());
    // A Music whose last holder let go is still listed until its destructor, which waits
    // for this lock, takes it out; it is never handed out, and a fresh one takes its place.
    if (found != MusicRegistry().end())
        if (MusicRef alive = Ovek::RefIfAlive(found->second))
            return alive;
    Device* device = GetDevice();
    Music* music = device ? device->CreateMusic(sound.get()) : nullptr;
    if (music)
        MusicRegistry()[sound.get()] = music;
    return MusicRef(music);
}

void Music::StopAll(float fadeOutSeconds)
{
    LockGuard guard(MusicLock());
    for (auto& entry : MusicRegistry())
        entry.second->Stop(fadeOutSeconds);
}

void Music::Play(float fadeInSeconds, bool loop)
{
    mInstance->Play(fadeInSeconds, loop);
}

void Music::Stop(float fadeOutSeconds)
{
    mInstance->Stop(fadeOutSeconds);
}

void Music::Pause()
{
    mInstance->ChannelPause();
}

void Music::Resume()
{
    mInstance->ChannelResume();
}

bool Music::IsPlaying()
{
    return mInstance->IsChannelPlaying();
}

bool Music::IsFadingOut() const
{
    return mInstance->FadeRate() < 0.0f;
}

const nstd::string& Music::GetName() const
{
    return mInstance->GetSound()->GetName();
}

} // namespace tesk::sound

// tesk::sound::DeviceNull: the silent device, used when no output is wanted or possible.
#include "tesk/sound/DeviceNull.h"

#include "tesk/sound/MakeMusic.h"
#include "tesk/sound/NullMusic.h"
#include "tesk/sound/NullSound.h"
#include "tesk/sound/NullSoundInstance.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/thread/MsTimer.h"

namespace tesk::sound {

// Plays nothing but keeps time, so callers see sounds start and end as on a real device. Sounds
// create instances in the device's pool, and each instance holds just an end time that ChannelPlay
// moves ahead and ChannelStop sets to now.
DeviceNull::DeviceNull() : mPool(sizeof(NullSoundInstance)) {}

Sound* DeviceNull::CreateSound(const nstd::string& name, int kind)
{
    return new NullSound(*this, name, kind);
}

Music* DeviceNull::CreateMusic(Sound* sound)
{
    return MakeMusic<NullMusic>(sound);
}

SoundInstance* NullSound::CreateInstance()
{
    return mDevice.Pool().Make<NullSoundInstance>(this, mDevice.Pool());
}

NullSoundInstance::NullSoundInstance(Sound* sound, InstancePool& pool)
    : SoundInstance(sound), mPool(pool), mEndTime(tesk::TimeMs())
{
}

bool NullSoundInstance::IsChannelPlaying()
{
    // The signed difference survives a wrap of the clock: at 0xFFFFFFF0 with end time 10 it is
    // -26, still playing.
    return int32_t(tesk::TimeMs() - mEndTime.load()) < 0;
}

void NullSoundInstance::ChannelPlay()
{
    mEndTime = tesk::TimeMs() + (mLoop ? kLoopedMs : kOneShotMs);
}

void NullSoundInstance::ChannelStop()
{
    mEndTime = tesk::TimeMs();
}

bool NullSoundInstance::ReturnToPool()
{
    mPool.Destroy(this);
    return true;
}

} // namespace tesk::sound

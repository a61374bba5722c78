// tesk::sound::BassSoundInstance: a channel of the audio library, a sample play or a stream.
#include "tesk/sound/BassSoundInstance.h"

#include "tesk/sound/BassLoader.h"
#include "tesk/sound/InstancePool.h"

namespace tesk::sound {
namespace {

// The state the library reports for a channel that plays.
constexpr uint32_t kActivePlaying = 1;

} // namespace

// Takes over a channel or stream that already exists; from here on the destructor ends it.
BassSoundInstance::BassSoundInstance(Sound* sound, InstancePool& pool, uint32_t channel, bool stream)
    : SoundInstance(sound), mPool(pool), mChannel(channel), mStream(stream)
{
}

// A stream was opened for this instance alone and is freed with it. An effect channel belongs to
// the sample, which other plays share, so it is only stopped. Once the library is unloaded there
// is no table and nothing left to do.
BassSoundInstance::~BassSoundInstance()
{
    const BassFunctions* table = BassLoader::Table();
    if (!table)
        return;
    if (mStream && table->StreamFree)
        table->StreamFree(mChannel);
    else if (!mStream && table->ChannelStop)
        table->ChannelStop(mChannel);
}

void BassSoundInstance::ChannelPause()
{
    if (const BassFunctions* table = BassLoader::Table(); table && table->ChannelPause)
        table->ChannelPause(mChannel);
}

void BassSoundInstance::ChannelResume()
{
    // Restart 0 goes on from where the channel was paused, while ChannelPlay passes 1 to begin
    // again.
    if (const BassFunctions* table = BassLoader::Table(); table && table->ChannelPlay)
        table->ChannelPlay(mChannel, 0);
}

bool BassSoundInstance::IsChannelPlaying()
{
    const BassFunctions* table = BassLoader::Table();
    return table && table->ChannelIsActive && table->ChannelIsActive(mChannel) == kActivePlaying;
}

void BassSoundInstance::ChannelPlay()
{
    // Set before the start, so that the loop state already holds when the channel begins to play.
    BassLoader::SetLoop(mChannel, mLoop);
    if (const BassFunctions* table = BassLoader::Table(); table && table->ChannelPlay)
        table->ChannelPlay(mChannel, 1);
}

void BassSoundInstance::ChannelStop()
{
    if (const BassFunctions* table = BassLoader::Table(); table && table->ChannelStop)
        table->ChannelStop(mChannel);
}

void BassSoundInstance::ChannelSetPan(float pan)
{
    BassLoader::SetPan(mChannel, pan);
}

void BassSoundInstance::ChannelSetFrequency(int hz)
{
    BassLoader::SetFrequency(mChannel, hz);
}

void BassSoundInstance::ChannelSetVolume(float volume)
{
    BassLoader::SetVolume(mChannel, volume);
}

bool BassSoundInstance::ReturnToPool()
{
    // Runs the destructor and frees the record this object lives in, so no member may be touched
    // afterwards.
    mPool.Destroy(this);
    return true;
}

} // namespace tesk::sound

// The audio library the sound device binds by function name: our mixer behind a C table.
#include "tesk/sound/AudioModule.h"

#include <cstring>
#include <string>

#include "tesk/sound/AudioMixer.h"

namespace tesk::sound {
namespace {

// Channel flag bit for looping and attribute numbers, as the binding passes them.
constexpr uint32_t kFlagLoop = 4;
constexpr uint32_t kAttribFrequency = 1;
constexpr uint32_t kAttribVolume = 2;
constexpr uint32_t kAttribPan = 3;
// Configuration option: playback buffer length in ms (our mixer sizes its own blocks).
constexpr uint32_t kConfigBuffer = 0;

AudioMixer& Mixer() { return AudioMixer::Instance(); }

uint32_t GetVersion() { return kAudioModuleVersion; }

int Init(int device, uint32_t frequency, uint32_t flags, void* window, void* classId)
{
    // Only the default output at our mixing rate exists.
    if (device != 1 && device != -1)
        return 0;
    if (frequency != AudioMixer::kOutputRate)
        return 0;
    // A second Init without a Free in between gives 0, because the mixer refuses it.
    return Mixer().Init() ? 1 : 0;
}

int Free()
{
    Mixer().Free();
    // Reports success even when nothing was initialised, since the mixer's Free returns no result.
    return 1;
}

int Stop()
{
    Mixer().Stop();
    return 1;
}

int Start()
{
    Mixer().Start();
    return 1;
}

// Accepts the buffer option without using its value and answers 0 to other options.
uint32_t SetConfig(uint32_t option, uint32_t value)
{
    return option == kConfigBuffer ? 1 : 0;
}

// These wrappers turn bool into 1 or 0 for the C table. ChannelIsActive passes the mixer's state
// number through instead, so the values of ActiveState are part of this interface.
int ChannelStop(uint32_t channel) { return Mixer().ChannelStop(channel) ? 1 : 0; }
int ChannelPlay(uint32_t channel, int restart) { return Mixer().ChannelPlay(channel, restart != 0) ? 1 : 0; }
int ChannelPause(uint32_t channel) { return Mixer().ChannelPause(channel) ? 1 : 0; }
uint32_t ChannelIsActive(uint32_t channel) { return Mixer().ChannelIsActive(channel); }
int StreamFree(uint32_t stream) { return Mixer().StreamFree(stream) ? 1 : 0; }
int SampleFree(uint32_t sample) { return Mixer().SampleFree(sample) ? 1 : 0; }
// onlyNew is ignored: a call makes a new playback or returns 0, and does not take over a running
// one.
uint32_t SampleGetChannel(uint32_t sample, int onlyNew) { return Mixer().SampleGetChannel(sample); }

// With memory set, file points at bytes and offset is added to it. Otherwise file is a path, a
// nonzero offset is refused and length is ignored.
uint32_t StreamCreateFile(int memory, const void* file, uint64_t offset, uint64_t length, uint32_t flags)
{
    if (!file)
        return 0;
    if (memory)
        return Mixer().StreamCreateMemory(static_cast<const uint8_t*>(file) + offset, size_t(length));
    if (offset != 0)
        return 0;
    return Mixer().StreamCreateFile(static_cast<const char*>(file));
}

uint32_t SampleLoad(int memory, const void* file, uint64_t offset, uint32_t length, uint32_t maxPlays,
                    uint32_t flags)
{
    if (!memory || !file)
        return 0;  // samples are always handed over in memory
    return Mixer().SampleLoad(static_cast<const uint8_t*>(file) + offset, length, maxPlays);
}

// Returns the loop bit as it stands after the call, or all bits set for an unknown channel. Mask 0
// only reads, so a looping channel gives 4; flags 0 with mask 4 ends the looping and gives 0.
uint32_t ChannelFlags(uint32_t channel, uint32_t flags, uint32_t mask)
{
    bool loop = false;
    if (!Mixer().ChannelGetLoop(channel, loop))
        return uint32_t(-1);
    if (mask & kFlagLoop) {
        loop = (flags & kFlagLoop) != 0;
        Mixer().ChannelSetLoop(channel, loop);
    }
    return loop ? kFlagLoop : 0;
}

// An unknown attribute gives 0, the same as a value the mixer refuses, such as a pan of 2.
int ChannelSetAttribute(uint32_t channel, uint32_t attribute, float value)
{
    switch (attribute) {
    case kAttribFrequency: return Mixer().ChannelSetFrequency(channel, value) ? 1 : 0;
    case kAttribVolume: return Mixer().ChannelSetVolume(channel, value) ? 1 : 0;
    case kAttribPan: return Mixer().ChannelSetPan(channel, value) ? 1 : 0;
    default: return 0;
    }
}

// The cast to void* drops the signature, so the caller has to cast back to the exact type, and the
// compiler does not notice when a function's parameters change here.
struct Export {
    const char* name;
    void* function;
};

const Export kExports[] = {
    {"BASS_GetVersion", reinterpret_cast<void*>(&GetVersion)},
    {"BASS_Init", reinterpret_cast<void*>(&Init)},
    {"BASS_Free", reinterpret_cast<void*>(&Free)},
    {"BASS_Stop", reinterpret_cast<void*>(&Stop)},
    {"BASS_Start", reinterpret_cast<void*>(&Start)},
    {"BASS_SetConfig", reinterpret_cast<void*>(&SetConfig)},
    {"BASS_ChannelStop", reinterpret_cast<void*>(&ChannelStop)},
    {"BASS_ChannelPlay", reinterpret_cast<void*>(&ChannelPlay)},
    {"BASS_ChannelPause", reinterpret_cast<void*>(&ChannelPause)},
    {"BASS_ChannelIsActive", reinterpret_cast<void*>(&ChannelIsActive)},
    {"BASS_StreamFree", reinterpret_cast<void*>(&StreamFree)},
    {"BASS_SampleFree", reinterpret_cast<void*>(&SampleFree)},
    {"BASS_SampleGetChannel", reinterpret_cast<void*>(&SampleGetChannel)},
    {"BASS_StreamCreateFile", reinterpret_cast<void*>(&StreamCreateFile)},
    {"BASS_SampleLoad", reinterpret_cast<void*>(&SampleLoad)},
    {"BASS_ChannelFlags", reinterpret_cast<void*>(&ChannelFlags)},
    {"BASS_ChannelSetAttribute", reinterpret_cast<void*>(&ChannelSetAttribute)},
};

} // namespace

// The match is exact and case-sensitive, and an unknown name gives null. name itself must not be
// null, since strcmp reads it.
void* AudioModuleSymbol(const char* name)
{
    for (const Export& entry : kExports)
        if (std::strcmp(entry.name, name) == 0)
            return entry.function;
    return nullptr;
}

} // namespace tesk::sound

// The binding of the audio library: its function table, resolved by name, and the adapters
// that hide which of the two interface generations was found.
#pragma once

#include <cstdint>

#include "tesk/sound/AudioModule.h"

namespace tesk::sound {

// One function table. Only one of the two generation groups is filled.
struct BassFunctions {
    uint32_t version = 0;
    int (*Init)(int device, uint32_t frequency, uint32_t flags, void* window, void* classId) = nullptr;
    int (*Free)() = nullptr;
    int (*Stop)() = nullptr;
    uint32_t (*SetConfig)(uint32_t option, uint32_t value) = nullptr;
    int (*Start)() = nullptr;
    int (*ChannelStop)(uint32_t channel) = nullptr;
    int (*ChannelPlay)(uint32_t channel, int restart) = nullptr;
    int (*ChannelPause)(uint32_t channel) = nullptr;
    uint32_t (*ChannelIsActive)(uint32_t channel) = nullptr;
    uint32_t (*SampleGetChannel)(uint32_t sample, int onlyNew) = nullptr;
    int (*StreamFree)(uint32_t stream) = nullptr;
    int (*SampleFree)(uint32_t sample) = nullptr;
    // Older generation: 32-bit offsets and lengths, combined attributes.
    uint32_t (*StreamCreateFile20)(int memory, const void* file, uint32_t offset, uint32_t length,
                                   uint32_t flags) = nullptr;
    uint32_t (*SampleLoad20)(int memory, const void* file, uint32_t offset, uint32_t length,
                             uint32_t maxPlays, uint32_t flags) = nullptr;
    int (*ChannelSetFlags)(uint32_t channel, uint32_t flags) = nullptr;
    int (*ChannelSetAttributes)(uint32_t channel, int frequency, int volume, int pan) = nullptr;
    // Newer generation: 64-bit offsets, one attribute per call.
    uint32_t (*StreamCreateFile)(int memory, const void* file, uint64_t offset, uint64_t length,
                                 uint32_t flags) = nullptr;
    uint32_t (*SampleLoad)(int memory, const void* file, uint64_t offset, uint32_t length,
                           uint32_t maxPlays, uint32_t flags) = nullptr;
    uint32_t (*ChannelFlags)(uint32_t channel, uint32_t flags, uint32_t mask) = nullptr;
    int (*ChannelSetAttribute)(uint32_t channel, uint32_t attribute, float value) = nullptr;
};

// Reference-counted: the first Load binds and starts the library, later ones give the
// first result; the last Unload stops and frees it.
class BassLoader {
public:
    // The module Load binds; null stands for a library that cannot be found.
    // The built-in mixer module is the default.
    static void SetModule(AudioSymbolLookup lookup);

    static bool Load(void* window);
    static void Unload();
    // The table once a Load has succeeded, else null.
    static const BassFunctions* Table();

    // Adapters over whichever generation was bound; false when neither can do it.
    static bool SetVolume(uint32_t channel, float volume);
    static bool SetPan(uint32_t channel, float pan);
    static bool SetFrequency(uint32_t channel, int hz);
    static bool SetLoop(uint32_t channel, bool loop);
    static uint32_t SampleLoad(const void* data, uint32_t length, uint32_t maxPlays);
    static uint32_t StreamCreateFile(const char* path);
    static uint32_t StreamCreateMemory(const void* data, uint32_t length);
};

} // namespace tesk::sound

// The binding of the audio library: its function table, resolved by name, and the adapters
// that hide which of the two interface generations was found.
#include "tesk/sound/BassLoader.h"

#include <atomic>

#include "tesk/core/Debug.h"

namespace tesk::sound {
namespace {

// The generation with combined attribute calls reports exactly this version.
constexpr uint32_t kOlderVersion = 0x20002;
// The newer generation: any version whose high 16 bits are these.
constexpr uint32_t kNewerVersionHigh = 0x204;
// Attribute values the older call reads as "leave unchanged".
constexpr int kUnchanged = -1;
// Pan needs its own marker because kUnchanged is a real pan value here: SetPan sends int(pan *
// 100), so a pan of -0.015 arrives as -1. -101 lies just below the -100 that a pan of -1.0 gives.
constexpr int kPanUnchanged = -101;
constexpr uint32_t kAttribFrequency = 1;
constexpr uint32_t kAttribVolume = 2;
constexpr uint32_t kAttribPan = 3;
constexpr uint32_t kFlagLoop = 4;
// Playback buffer configuration option and its length in ms.
constexpr uint32_t kConfigBuffer = 0;
constexpr uint32_t kBufferMs = 2000;
constexpr uint32_t kMixRate = 44100;
// Device number of the default output.
constexpr int kDefaultDevice = 1;

// Counts Load calls, failed ones included, so each Load needs its own Unload.
std::atomic<int> gRefCount{0};
std::atomic<AudioSymbolLookup> gLookup{&AudioModuleSymbol};
AudioSymbolLookup gModule = nullptr;
BassFunctions gFunctions;
// Null except while a bound and initialised library is in use; readers go through this pointer and
// not through gFunctions, which Bind fills entry by entry.
std::atomic<const BassFunctions*> gTable{nullptr};

template <class F>
void Resolve(F& slot, const char* name)
{
    // A name the module lacks leaves the slot null, which is why the callers test an entry before
    // they call it.
    slot = reinterpret_cast<F>(gModule(name));
    if (!slot) {
        TESK_LOG << name << " function not found in bass.dll" << '\n';
        TESK_ASSERT_NAMED(false, "*(void**)theFunc");
    }
}

void ResolveCommon()
{
    Resolve(gFunctions.Init, "BASS_Init");
    Resolve(gFunctions.Free, "BASS_Free");
    Resolve(gFunctions.Stop, "BASS_Stop");
    Resolve(gFunctions.SetConfig, "BASS_SetConfig");
    Resolve(gFunctions.Start, "BASS_Start");
    Resolve(gFunctions.ChannelStop, "BASS_ChannelStop");
    Resolve(gFunctions.ChannelPlay, "BASS_ChannelPlay");
    Resolve(gFunctions.ChannelPause, "BASS_ChannelPause");
    Resolve(gFunctions.ChannelIsActive, "BASS_ChannelIsActive");
    Resolve(gFunctions.SampleGetChannel, "BASS_SampleGetChannel");
    Resolve(gFunctions.StreamFree, "BASS_StreamFree");
    Resolve(gFunctions.SampleFree, "BASS_SampleFree");
}

// The version decides which group gets filled, and the adapters later pick their call by which
// entry is not null. Two exports keep their name across the generations but take offsets of
// another width, so each has a separate slot per signature. Example: 0x02040000 >> 16 is 0x204,
// the newer group.
void ResolveGeneration(uint32_t version)
{
    if (version == kOlderVersion) {
        Resolve(gFunctions.StreamCreateFile20, "BASS_StreamCreateFile");
        Resolve(gFunctions.SampleLoad20, "BASS_SampleLoad");
        Resolve(gFunctions.ChannelSetFlags, "BASS_ChannelSetFlags");
        Resolve(gFunctions.ChannelSetAttributes, "BASS_ChannelSetAttributes");
    } else if ((version >> 16) == kNewerVersionHigh) {
        Resolve(gFunctions.StreamCreateFile, "BASS_StreamCreateFile");
        Resolve(gFunctions.SampleLoad, "BASS_SampleLoad");
        Resolve(gFunctions.ChannelFlags, "BASS_ChannelFlags");
        Resolve(gFunctions.ChannelSetAttribute, "BASS_ChannelSetAttribute");
    } else {
        TESK_RTNEVER("unknown audio library version " << version);
    }
}

bool Bind(void* window)
{
    // Entries of an earlier bind must go: the adapters try the older group first, so a leftover
    // pointer there would win over a newer library bound now.
    gFunctions = BassFunctions{};
    gModule = gLookup.load();
    if (!gModule) {
        TESK_LOG << "cant find/load bass lib" << '\n';
        TESK_ASSERT_NAMED(false, "gModule");
        return false;
    }
    uint32_t (*getVersion)() = nullptr;
    Resolve(getVersion, "BASS_GetVersion");
    gFunctions.version = getVersion ? getVersion() : 0;
    ResolveCommon();
    ResolveGeneration(gFunctions.version);
    // On failure gTable stays null, so the adapters report failure and Unload skips Stop and Free.
    if (!gFunctions.Init || !gFunctions.Init(kDefaultDevice, kMixRate, 0, window, nullptr))
        return false;
    if (gFunctions.SetConfig)
        gFunctions.SetConfig(kConfigBuffer, kBufferMs);
    if (gFunctions.Start)
        gFunctions.Start();
    // Published last, so that whoever sees the table sees it resolved and the library initialised.
    gTable.store(&gFunctions);
    return true;
}

} // namespace

// Takes effect at the next Bind; a library already bound stays in use until the last Unload.
void BassLoader::SetModule(AudioSymbolLookup lookup)
{
    gLookup.store(lookup);
}

bool BassLoader::Load(void* window)
{
    // fetch_add returns the count before the call, so only the caller that moves it from 0 to 1
    // binds. After a failed bind the count stays up, and no new attempt is made until it has
    // dropped to 0 again.
    if (gRefCount.fetch_add(1) != 0)
        return gTable.load() != nullptr;
    return Bind(window);
}

void BassLoader::Unload()
{
    // The old count is 1 only for the last holder; the others just give up their reference.
    if (gRefCount.fetch_sub(1) != 1)
        return;
    if (gTable.load()) {
        if (gFunctions.Stop)
            gFunctions.Stop();
        if (gFunctions.Free)
            gFunctions.Free();
        gTable.store(nullptr);
    }
    gModule = nullptr;
}

const BassFunctions* BassLoader::Table()
{
    return gTable.load();
}

// The older call takes whole hundredths and the newer one the fraction itself: 0.5 goes out as 50
// or as 0.5. The markers keep frequency and pan as they are in the combined call.
bool BassLoader::SetVolume(uint32_t channel, float volume)
{
    const BassFunctions* table = Table();
    if (table && table->ChannelSetAttributes)
        return table->ChannelSetAttributes(channel, kUnchanged, int(volume * 100), kPanUnchanged) != 0;
    if (table && table->ChannelSetAttribute)
        return table->ChannelSetAttribute(channel, kAttribVolume, volume) != 0;
    return false;
}

// As with volume, -0.25 becomes -25 for the older call and stays -0.25 for the newer one.
bool BassLoader::SetPan(uint32_t channel, float pan)
{
    const BassFunctions* table = Table();
    if (table && table->ChannelSetAttributes)
        return table->ChannelSetAttributes(channel, kUnchanged, kUnchanged, int(pan * 100)) != 0;
    if (table && table->ChannelSetAttribute)
        return table->ChannelSetAttribute(channel, kAttribPan, pan) != 0;
    return false;
}

bool BassLoader::SetFrequency(uint32_t channel, int hz)
{
    const BassFunctions* table = Table();
    if (table && table->ChannelSetAttributes)
        return table->ChannelSetAttributes(channel, hz, kUnchanged, kPanUnchanged) != 0;
    if (table && table->ChannelSetAttribute)
        return table->ChannelSetAttribute(channel, kAttribFrequency, float(hz)) != 0;
    return false;
}

bool BassLoader::SetLoop(uint32_t channel, bool loop)
{
    const BassFunctions* table = Table();
    const uint32_t flags = loop ? kFlagLoop : 0;
    if (table && table->ChannelSetFlags)
        return table->ChannelSetFlags(channel, flags) != 0;
    // The mask limits the change to the loop bit. The call returns the channel's flags, where 0 is
    // a good result once looping is off, so failure is told by -1 and not by 0.
    if (table && table->ChannelFlags)
        return table->ChannelFlags(channel, flags, kFlagLoop) != uint32_t(-1);
    return false;
}

uint32_t BassLoader::SampleLoad(const void* data, uint32_t length, uint32_t maxPlays)
{
    const BassFunctions* table = Table();
    // The leading 1 says that the pointer is data in memory; StreamCreateFile passes 0 there for a
    // path. A result of 0 means no sample, also when nothing is bound.
    if (table && table->SampleLoad20)
        return table->SampleLoad20(1, data, 0, length, maxPlays, 0);
    if (table && table->SampleLoad)
        return table->SampleLoad(1, data, 0, length, maxPlays, 0);
    return 0;
}

uint32_t BassLoader::StreamCreateFile(const char* path)
{
    const BassFunctions* table = Table();
    if (table && table->StreamCreateFile20)
        return table->StreamCreateFile20(0, path, 0, 0, 0);
    if (table && table->StreamCreateFile)
        return table->StreamCreateFile(0, path, 0, 0, 0);
    return 0;
}

uint32_t BassLoader::StreamCreateMemory(const void* data, uint32_t length)
{
    const BassFunctions* table = Table();
    if (table && table->StreamCreateFile20)
        return table->StreamCreateFile20(1, data, 0, length, 0);
    if (table && table->StreamCreateFile)
        return table->StreamCreateFile(1, data, 0, length, 0);
    return 0;
}

} // namespace tesk::sound

// tesk::sound::DeviceBass: the audible device over the bound audio library.
#include "tesk/sound/DeviceBass.h"

#include <vector>

#include "tesk/_fendle/PakInterface.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/BassLoader.h"
#include "tesk/sound/BassMusic.h"
#include "tesk/sound/BassSound.h"
#include "tesk/sound/BassSoundInstance.h"
#include "tesk/sound/MakeMusic.h"
#include "tesk/sound/SoundLocks.h"

namespace tesk::sound {
namespace {

// Largest sound file read into memory (32 MiB); larger ones are refused.
constexpr long kMaxSoundFileBytes = 32L << 20;

// The whole file through the pak interface; false when it is missing, too large or short.
bool ReadWholeFile(const nstd::string& name, std::vector<uint8_t>& bytes, bool& found)
{
    PakFile* file = PakFOpen(tesk::vfs::Path(name), "rb");
    // Kept apart from the result so that LoadSample can tell a missing file, where it tries the
    // next extension, from an unreadable one.
    found = file != nullptr;
    if (!file)
        return false;
    bool ok = PakFSeek(file, 0, 2) == 0;
    const long size = ok ? PakFTell(file) : -1;
    // A failed seek gives size -1 and is refused here together with empty files. The upper limit
    // also keeps the size within the 32-bit lengths the loader takes.
    ok = size > 0 && size <= kMaxSoundFileBytes && PakFSeek(file, 0, 0) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = PakFRead(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    PakFClose(file);
    if (!ok)
        TESK_LOG << "sound file unreadable: " << name << '\n';
    return ok;
}

} // namespace

DeviceBass* DeviceBass::Create()
{
    // Load counts a reference even when it fails, so it is given back before returning none.
    if (!BassLoader::Load(nullptr)) {
        BassLoader::Unload();
        return nullptr;
    }
    return new DeviceBass();
}

DeviceBass::DeviceBass() : mPool(sizeof(BassSoundInstance)) {}

DeviceBass::~DeviceBass()
{
    BassLoader::Unload();
}

Sound* DeviceBass::CreateSound(const nstd::string& name, int kind)
{
    return new BassSound(*this, name, kind);
}

Music* DeviceBass::CreateMusic(Sound* sound)
{
    return MakeMusic<BassMusic>(sound);
}

// Sounds with no holder are skipped; an effect among them is loaded by its first CreateInstance.
// The cast requires every registered sound to be a BassSound.
void DeviceBass::LoadSounds()
{
    struct Loader : Sound::Visitor {
        void Visit(Sound* sound) override
        {
            if (sound->RefCount() > 0)
                static_cast<BassSound*>(sound)->LoadSample();
        }
    } loader;
    Sound::VisitAll(loader);
}

BassSound::~BassSound()
{
    Unload();
}

void BassSound::LoadSample()
{
    // Music is streamed and has no sample. An effect that is loaded or has failed returns at once,
    // so repeated calls cost no file access.
    if (mLoadFailed.load() || mSample.load() != 0 || GetKind() != kEffect)
        return;
    std::vector<uint8_t> bytes;
    bool found = false;
    nstd::string file = GetName() + ".ogg";
    bool read = ReadWholeFile(file, bytes, found);
    // Only a missing .ogg leads to the .wav; one that exists but cannot be read counts as a
    // failure.
    if (!found) {
        file = GetName() + ".wav";
        read = ReadWholeFile(file, bytes, found);
    }
    const uint32_t sample = read ? BassLoader::SampleLoad(bytes.data(), uint32_t(bytes.size()), kMaxPlays) : 0;
    if (sample == 0) {
        // Told once, by the thread that found it, unless the content file that names it told
        // it; the sound stays silent.
        if (!mLoadFailed.exchange(true) && (found || !Sound::ToldMissing(GetName()))) {
            const std::string text = found ? "Failed to load sound: " + tesk::ReportedPath(file.c_str())
                                           : "Sound not found: " + tesk::ReportedPath(GetName().c_str()) + " (.ogg or .wav)";
            tesk::ReportContentError(text.c_str());
        }
        return;
    }
    uint32_t expected = 0;
    // Two threads may both decode the file, but only the first stores its handle; the other must
    // free its own copy or it would leak.
    if (!mSample.compare_exchange_strong(expected, sample)) {
        if (const BassFunctions* table = BassLoader::Table(); table && table->SampleFree)
            table->SampleFree(sample);  // another thread loaded it first
    }
}

// The exchange hands the sample to one caller only, so it cannot be freed twice. mLoadFailed is
// left alone: an unloaded effect can be loaded again, a failed one is not retried.
void BassSound::Unload()
{
    const uint32_t sample = mSample.exchange(0);
    const BassFunctions* table = BassLoader::Table();
    if (sample && table && table->SampleFree)
        table->SampleFree(sample);
}

SoundInstance* BassSound::CreateInstance()
{
    return GetKind() != kEffect ? CreateMusicInstance() : CreateEffectInstance();
}

// Music streams from its file; a track inside a package streams from a copy in memory.
SoundInstance* BassSound::CreateMusicInstance()
{
    // The record is taken first, so a full pool is noticed before a file is opened. From here each
    // failing path has to give it back.
    void* record = mDevice.Pool().Alloc();
    if (!record)
        return nullptr;
    const nstd::string file = GetName() + ".ogg";
    nstd::string realPath;
    uint32_t stream = 0;
    if (tesk::vfs::Resolve(file.c_str(), tesk::vfs::kOpenRealFile | tesk::vfs::kOpenRead, &realPath)) {
        stream = BassLoader::StreamCreateFile(tesk::ToHostPath(realPath.c_str()).c_str());
    } else {
        std::vector<uint8_t> bytes;
        bool found = false;
        if (ReadWholeFile(file, bytes, found))
            stream = BassLoader::StreamCreateMemory(bytes.data(), uint32_t(bytes.size()));
    }
    if (stream == 0) {
        mDevice.Pool().Free(record);
        return nullptr;
    }
    // MakeIn returns the record itself when construction fails, so only the stream is left to
    // free; freeing the record here as well would release it twice.
    SoundInstance* instance = mDevice.Pool().MakeIn<BassSoundInstance>(record, this, mDevice.Pool(), stream, true);
    if (!instance) {
        if (const BassFunctions* table = BassLoader::Table(); table && table->StreamFree)
            table->StreamFree(stream);
    }
    return instance;
}

SoundInstance* BassSound::CreateEffectInstance()
{
    // An effect that was not loaded ahead is decoded now, on the calling thread, which makes its
    // first play slower.
    if (mSample.load() == 0) {
        if (mLoadFailed.load())
            return nullptr;
        LoadSample();
    }
    const BassFunctions* table = BassLoader::Table();
    // Read after the load attempt, since LoadSample reports failure only by leaving the sample at
    // 0.
    const uint32_t sample = mSample.load();
    if (sample == 0 || !table || !table->SampleGetChannel)
        return nullptr;
    void* record = mDevice.Pool().Alloc();
    if (!record)
        return nullptr;
    // Asks for a new channel rather than one already in use; with 0 no instance is made and the
    // record goes back.
    const uint32_t channel = table->SampleGetChannel(sample, 1);
    if (channel == 0) {
        mDevice.Pool().Free(record);
        return nullptr;
    }
    SoundInstance* instance = mDevice.Pool().MakeIn<BassSoundInstance>(record, this, mDevice.Pool(), channel, false);
    // The record is already back in the pool; only the channel has no owner and must be stopped.
    if (!instance && table->ChannelStop)
        table->ChannelStop(channel);
    return instance;
}

} // namespace tesk::sound

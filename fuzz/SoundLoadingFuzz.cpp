// libFuzzer target: sounds loaded as the game loads them. The input is written as a sound
// effect's ".ogg" file, as another effect's ".wav" file (it has no ".ogg") and as a music
// track; on the audible device, with the mixer's output kept in memory, the effects are
// loaded by name ahead of play and played, the music is streamed from its file, and the
// mixer mixes them. Each input starts and shuts down the sound system afresh.
#include "tesk/sound/AudioMixer.h"
#include "tesk/sound/Device.h"
#include "tesk/sound/Music.h"
#include "tesk/sound/Sound.h"
#include "tesk/sound/SoundInstance.h"
#include "tesk/sound/SoundSystem.h"

#include "DataFolderFuzz.h"

#include <vector>

namespace {

constexpr const char* kOggEffect = "sounds/fuzz.ogg";
constexpr const char* kWavEffect = "sounds/fuzz_wav.wav";
constexpr const char* kMusic = "music/fuzz.ogg";

bool SetUpSound()
{
    tesk::sound::AudioMixer::SetOutput(tesk::sound::AudioMixer::Output::kMemory);
    tesk::sound::SetPumpedPasses(true);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("sound-loading", {kOggEffect, kWavEffect, kMusic});
    static const bool ready = SetUpSound();
    if (!ready || !folder.Write(kOggEffect, data, size) || !folder.Write(kWavEffect, data, size) ||
        !folder.Write(kMusic, data, size))
        return 0;
    tesk::sound::StartWithBass({}, {});
    {
        tesk::sound::SoundRef effects[] = {tesk::sound::Sound::Get("sounds/fuzz", tesk::sound::kEffect),
                                           tesk::sound::Sound::Get("Sounds\\FUZZ_wav", tesk::sound::kEffect)};
        if (tesk::sound::Device* device = tesk::sound::GetDevice())
            device->LoadSounds();
        std::vector<tesk::sound::SoundInstance*> playing;
        for (const tesk::sound::SoundRef& effect : effects)
            if (effect)
                if (tesk::sound::SoundInstance* instance = effect->Play(false))
                    playing.push_back(instance);
        tesk::sound::MusicRef music = tesk::sound::Music::Get("music/fuzz");
        if (music)
            music->Play(0.0f, true);
        std::vector<int16_t> mixed(2 * 4096);
        for (int pass = 0; pass < 3; ++pass) {
            tesk::sound::RunPass();
            tesk::sound::AudioMixer::Instance().Mix(mixed.data(), 4096);
        }
        if (music)
            music->Stop(0.0f);
        for (tesk::sound::SoundInstance* instance : playing) {
            instance->Stop(0.0f);
            tesk::sound::ReleaseInstanceRef(instance);
        }
        tesk::sound::RunPass();
    }
    tesk::sound::Shutdown();
    return 0;
}

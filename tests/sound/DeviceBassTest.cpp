// Tests of the audible device on the mixer's memory sink: sounds found by name, the play
// limit, instance values heard in the mix, music from files and packages, and cross-fades.
#include "SoundTestSupport.h"

#include <minizip/zip.h>

#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"

#include "tesk/sound/BassLoader.h"
#include "tesk/sound/BassSound.h"
#include "tesk/sound/DeviceBass.h"

namespace {

using namespace soundtest;
using tesk::sound::AudioMixer;
using tesk::sound::Music;
using tesk::sound::MusicRef;
using tesk::sound::Sound;
using tesk::sound::SoundInstance;
using tesk::sound::SoundRef;

// Plays sounds and music by name through the device and checks what reaches the mixer's memory
// output. Each device test first writes its loose files or zip package, then calls StartBass to
// mount them and start the device. Values set on an instance or a fade reach the mix as the passes
// run, so Heard runs passes for a given time and returns the frames mixed meanwhile. The last test
// needs no sound at all: it gives the loader a fake module and checks which functions it takes and
// how it counts its loads.
void WritePackage(const fs::path& path, const std::string& member, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    zipFile zip = zipOpen64(path.c_str(), 0);
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
    zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

class DeviceBassTest : public SoundFilesTest {
protected:
    void StartBass()
    {
        Mount();
        // Chosen before the device starts, so the tests need no sound card.
        AudioMixer::SetOutput(AudioMixer::Output::kMemory);
        tesk::sound::StartWithBass({}, {});
        // Checks that the start really ended with this kind of device. A failed ASSERT leaves only
        // StartBass; the calling test goes on.
        ASSERT_NE(dynamic_cast<tesk::sound::DeviceBass*>(tesk::sound::GetDevice()), nullptr);
        AudioMixer::Instance().SetCapture(true);
    }
    // Runs the passes for ms and gives what was mixed meanwhile.
    std::vector<int16_t> Heard(uint32_t ms)
    {
        // Empties the capture first, so frames from earlier passes do not count.
        AudioMixer::Instance().TakeCaptured();
        Run(ms);
        return AudioMixer::Instance().TakeCaptured();
    }
};

TEST_F(DeviceBassTest, EffectsPlayByNameAtTheirInstanceValues)
{
    // Both files answer to the same name but differ in level, so the peak tells which one was
    // opened: 0.5 for the Ogg file, 0.25 for the WAV file.
    WriteFile(Dirs() / "sounds/beep.ogg", Ogg(Sine(441, 1.0, 0.5)));
    WriteFile(Dirs() / "sounds/beep.wav", Wav(Sine(441, 1.0, 0.25)));
    StartBass();
    SoundRef beep = Sound::Get("sounds/beep", tesk::sound::kEffect);
    SoundInstance* instance = beep->Play(false);
    ASSERT_NE(instance, nullptr);
    auto mix = Heard(100);
    EXPECT_NEAR(Peak(mix, 0, MsToFrames(100), 0), 0.5, 0.03);  // the ".ogg" was chosen

    // The fields are only written here; the passes in Heard carry them to the channel. The checks
    // skip the first 50 ms to give the change time to arrive, then expect 0.5 * 0.5 = 0.25 on the
    // right alone.
    instance->mVolume = 0.5f;
    instance->mPan = 1.0f;
    mix = Heard(100);
    EXPECT_NEAR(Peak(mix, MsToFrames(50), MsToFrames(100), 1), 0.25, 0.02);
    EXPECT_LT(Peak(mix, MsToFrames(50), MsToFrames(100), 0), 0.001);

    std::vector<SoundInstance*> more;
    // Nine more plays beside the first make ten, which is the limit.
    for (int i = 0; i < 9; ++i)
        more.push_back(beep->Play(false));
    EXPECT_NE(more.back(), nullptr);
    EXPECT_EQ(beep->Play(false), nullptr);  // the eleventh overlapping play
    // Each successful Play left the caller with a reference that it must give back.
    for (SoundInstance* each : more)
        tesk::sound::ReleaseInstanceRef(each);
    tesk::sound::ReleaseInstanceRef(instance);
    // Outlasts the 1 s sound even for the plays started last, so all the channels must be gone by
    // then.
    Run(1100);
    EXPECT_EQ(AudioMixer::Instance().ChannelCount(), 0u);
}

// The hook lambda captures nothing, so it collects its texts in this global. The test clears it
// before use because it outlives a single run.
std::vector<std::string> gContentErrors;

// Damaged or missing, an effect stays silent and is a content error naming its file, told once;
// one that the content file naming it told missing is not told again by the device.
TEST_F(DeviceBassTest, DamagedOrMissingSoundsStaySilentAndAreToldOnce)
{
    // Fifty bytes keep the header and a few samples, so the data chunk promises more than the file
    // holds.
    WriteFile(Dirs() / "sounds/bad.wav", Wav(Level(0.5, 0.2)).substr(0, 50));
    // The right first four bytes followed by junk: it passes for Ogg at a glance but cannot be
    // decoded.
    WriteFile(Dirs() / "sounds/noise.ogg", "OggS" + std::string(300, '\x05'));
    StartBass();
    gContentErrors.clear();
    const tesk::ContentErrorHook previous =
        tesk::SetContentErrorHook([](const char* text) { gContentErrors.emplace_back(text); });
    // Reports the absent file in the name of the content file. The plays of the same sound below
    // must then add no message of their own.
    EXPECT_FALSE(Sound::CheckNamed("level.xml", 4, "named", "sounds/named"));
    // The second round asks for the same names again and must add no text.
    for (int round = 0; round < 2; ++round) {
        for (const char* name : {"sounds/bad", "sounds/noise", "sounds/absent", "sounds/named"}) {
            SoundRef sound = Sound::Get(name, tesk::sound::kEffect);
            EXPECT_EQ(sound->Play(false), nullptr) << name;
            EXPECT_TRUE(static_cast<tesk::sound::BassSound*>(sound.get())->LoadFailed()) << name;
        }
    }
    tesk::SetContentErrorHook(previous);
    // Nine occasions leave four texts: the one from CheckNamed first, then one for each of the
    // other three names in the order of the first round.
    EXPECT_EQ(gContentErrors,
              (std::vector<std::string>{"level.xml, line 4: sound \"named\" names nothing (no file sounds/named.ogg or .wav)",
                                        "Failed to load sound: sounds/bad.wav", "Failed to load sound: sounds/noise.ogg",
                                        "Sound not found: sounds/absent (.ogg or .wav)"}));
    EXPECT_EQ(Music::Get("music/absent"), nullptr);
}

TEST_F(DeviceBassTest, MusicStreamsFromFilesAndPackagesAndCrossFades)
{
    WriteFile(Dirs() / "music/loose.ogg", Ogg(Sine(441, 0.5, 0.5)));
    WritePackage(Paks() / "world.pak", "music/packed.ogg", Ogg(Sine(441, 0.5, 0.5)));
    StartBass();
    MusicRef first = Music::Get("music/loose");
    // Capitals and a backslash still find "music/packed.ogg" in the package, since names match
    // whatever their case and slashes.
    MusicRef packed = Music::Get("Music\\Packed");
    ASSERT_TRUE(first && packed);
    EXPECT_EQ(Music::Get("MUSIC/LOOSE"), first);
    // Puts this track on the left alone and the other on the right, so each side of the mix shows
    // the fade of one track.
    first->GetInstance()->mPan = -1.0f;
    first->Play(0.0f, true);
    Run(50);
    EXPECT_TRUE(Music::Get("music/loose")->IsPlaying());
    EXPECT_FALSE(packed->IsPlaying());

    // One fades out on the left while the other fades in on the right.
    packed->GetInstance()->mPan = 1.0f;
    first->Stop(1.0f);
    packed->Play(1.0f, true);
    // Both fades last 1 s and are half done after 500 ms, so each side is near 0.5 * 0.5 = 0.25.
    // The tolerance covers the change of level within the 50 ms window.
    auto mix = Heard(500);
    EXPECT_NEAR(Peak(mix, MsToFrames(450), MsToFrames(500), 0), 0.25, 0.04);
    EXPECT_NEAR(Peak(mix, MsToFrames(450), MsToFrames(500), 1), 0.25, 0.04);
    // This ends 1100 ms after the fades began. The window checked starts at 1050 ms, when the left
    // track is silent and the right one is at its full 0.5.
    mix = Heard(600);  // looping, past the half-second length of the tracks
    EXPECT_LT(Peak(mix, MsToFrames(550), MsToFrames(600), 0), 0.001);
    EXPECT_NEAR(Peak(mix, MsToFrames(550), MsToFrames(600), 1), 0.5, 0.03);
    EXPECT_FALSE(first->IsPlaying());

    // A released Music stops at the next pass; a later Get makes a fresh one.
    packed = nullptr;
    Music::StopAll(0);
    Run(50);
    // The pass before this does the stopping; Heard drops its frames, so not one audible frame may
    // follow.
    EXPECT_EQ(AudibleFrames(Heard(100)), 0u);
}

TEST_F(DeviceBassTest, LoadSoundsDecodesHeldSoundsAhead)
{
    WriteFile(Dirs() / "sounds/a.wav", Wav(Level(0.5, 0.1)));
    WriteFile(Dirs() / "sounds/b.wav", Wav(Level(0.5, 0.1)));
    StartBass();
    SoundRef held = Sound::Get("sounds/a", 0);
    Sound::Get("sounds/b", 0);  // registered, but nobody holds it
    // Only "sounds/a" is held at this point, as the reference to "sounds/b" ended with its
    // statement.
    tesk::sound::GetDevice()->LoadSounds();
    EXPECT_TRUE(static_cast<tesk::sound::BassSound*>(held.get())->HasSample());
    EXPECT_FALSE(static_cast<tesk::sound::BassSound*>(Sound::Get("sounds/b", 0).get())->HasSample());
}

// A module with only some of the functions, of a chosen version.
uint32_t gFakeVersion = 0;
// Counts calls of the fake init, which shows whether a second Load starts the library again.
int gInits = 0;
uint32_t FakeVersion() { return gFakeVersion; }
int FakeInit(int, uint32_t, uint32_t, void*, void*) { return ++gInits, 1; }
// Keeps the frequency, volume and pan of the last call, so a test can see exactly what the loader
// sent.
int gLastAttributes[3] = {};
int FakeSetAttributes(uint32_t, int frequency, int volume, int pan)
{
    gLastAttributes[0] = frequency, gLastAttributes[1] = volume, gLastAttributes[2] = pan;
    return 1;
}
// Takes the place of the lookup by name in a real module. It knows three functions and gives null
// for the rest, so the loader has to cope with gaps.
void* FakeModule(const char* name)
{
    if (std::strcmp(name, "BASS_GetVersion") == 0)
        return reinterpret_cast<void*>(&FakeVersion);
    if (std::strcmp(name, "BASS_Init") == 0)
        return reinterpret_cast<void*>(&FakeInit);
    if (std::strcmp(name, "BASS_ChannelSetAttributes") == 0)
        return reinterpret_cast<void*>(&FakeSetAttributes);
    return nullptr;
}

int IgnoreBox(const char*, const char*, unsigned) { return 5; }  // the "Ignore" answer

TEST(BassLoaderTest, VersionChoosesTheGenerationAndLoadsAreCounted)
{
    // Answers any message box raised during the loads, so the test cannot hang waiting for a user.
    auto previous = tesk::SetMessageBoxHook(&IgnoreBox);
    tesk::sound::BassLoader::SetModule(&FakeModule);
    // With this version the table offers ChannelSetAttributes, which sets three values in one
    // call. With the larger version further down it stays null, although FakeModule still supplies
    // it.
    gFakeVersion = 0x20002;
    gInits = 0;
    ASSERT_TRUE(tesk::sound::BassLoader::Load(nullptr));
    // Loads are counted: the second one succeeds without another init, and two unloads are then
    // needed before the table goes.
    EXPECT_TRUE(tesk::sound::BassLoader::Load(nullptr));
    EXPECT_EQ(gInits, 1);
    const auto* table = tesk::sound::BassLoader::Table();
    EXPECT_NE(table->ChannelSetAttributes, nullptr);
    EXPECT_EQ(table->ChannelSetAttribute, nullptr);
    EXPECT_TRUE(tesk::sound::BassLoader::SetVolume(7, 0.505f));  // sent as 50
    // The call sets three values at once, so those to be left alone get a number outside their
    // range: -1 for the frequency and -101 for the pan. The volume 0.505 becomes 50, not 51.
    EXPECT_EQ(std::vector<int>(gLastAttributes, gLastAttributes + 3), (std::vector<int>{-1, 50, -101}));
    EXPECT_TRUE(tesk::sound::BassLoader::SetFrequency(7, 22049));
    EXPECT_EQ(std::vector<int>(gLastAttributes, gLastAttributes + 3), (std::vector<int>{22049, -1, -101}));
    EXPECT_FALSE(tesk::sound::BassLoader::SetLoop(7, true));  // that function is missing
    tesk::sound::BassLoader::Unload();
    EXPECT_NE(tesk::sound::BassLoader::Table(), nullptr);
    tesk::sound::BassLoader::Unload();
    EXPECT_EQ(tesk::sound::BassLoader::Table(), nullptr);

    gFakeVersion = 0x2040F00;
    ASSERT_TRUE(tesk::sound::BassLoader::Load(nullptr));
    EXPECT_EQ(tesk::sound::BassLoader::Table()->ChannelSetAttributes, nullptr);
    tesk::sound::BassLoader::Unload();

    tesk::sound::BassLoader::SetModule(nullptr);
    // With no module set the load fails. It is still followed by an Unload, so each Load in this
    // test has its match.
    EXPECT_FALSE(tesk::sound::BassLoader::Load(nullptr));
    tesk::sound::BassLoader::Unload();
    // The module and the hook are settings of the whole process, so tests run later would
    // otherwise get the fakes.
    tesk::sound::BassLoader::SetModule(&tesk::sound::AudioModuleSymbol);
    tesk::SetMessageBoxHook(previous);
}

} // namespace

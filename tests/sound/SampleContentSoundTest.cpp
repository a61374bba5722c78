// The sample game's own sounds, music and ambient track, played as the game would play them
// from its built packages and loose folder.
#include "SoundTestSupport.h"

#include "tesk/sound/AmbientTrackList.h"
#include "tesk/sound/BassSound.h"

namespace {

using namespace soundtest;
using tesk::sound::AudioMixer;

// Plays the built sample content through the whole sound system and takes audible frames as the
// sign that a file was found and decoded. The fixture mounts the package, or skips the test when
// it is not built. Heard moves the sound passes and the ambient tracks forward together and
// returns the frames mixed meanwhile.
class SampleContentSoundTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        if (!MountSampleGame("world.pak"))
            GTEST_SKIP() << "the sample content is not built";
        AudioMixer::Instance().SetCapture(true);
    }
    void TearDown() override
    {
        // The track lists hold sounds, so they go before the sound system does.
        Ovek::AmbientTrackList::Destroy();
        SoundSystemTest::TearDown();
        tesk::vfs::Shutdown();
    }
    std::vector<int16_t> Heard(uint32_t ms)
    {
        AudioMixer::Instance().TakeCaptured();
        // Time passes in whole steps of 50 ms, matched by the 0.05 s given to Update; Heard(70)
        // would run 100 ms.
        for (uint32_t done = 0; done < ms; done += 50) {
            Run(50);
            Ovek::AmbientTrackList::Update(0.05f);
        }
        return AudioMixer::Instance().TakeCaptured();
    }
};

TEST_F(SampleContentSoundTest, EffectsMusicAndTheShoreAreHeard)
{
    for (const char* name : {"sounds/click", "sounds/pickup", "sounds/door", "sounds/chime", "sounds/gull"}) {
        tesk::sound::SoundRef sound = tesk::sound::Sound::Get(name, tesk::sound::kEffect);
        tesk::sound::SoundInstance* instance = sound->Play(false);
        ASSERT_NE(instance, nullptr) << name;
        EXPECT_GT(AudibleFrames(Heard(100)), 0u) << name;
        tesk::sound::ReleaseInstanceRef(instance);
        // Leaves the effect time to end, or its tail could pass for the next sound.
        Heard(2000);
    }

    tesk::sound::MusicRef theme = tesk::sound::Music::Get("music/theme");
    ASSERT_TRUE(theme);
    theme->Play(1.0f, true);
    const auto music = Heard(3000);
    EXPECT_GT(AudibleFrames(music), MsToFrames(1500));
    theme->Stop(0.5f);
    // Runs 100 ms past the half-second fade.
    Heard(600);
    EXPECT_FALSE(theme->IsPlaying());

    auto shore = Ovek::AmbientTrackList::Load(tesk::vfs::Path("sounds\\shore_ambient.xml"), true);
    ASSERT_TRUE(shore);
    ASSERT_EQ(shore->Entries().size(), 3u);
    shore->Start(1.0f);
    EXPECT_GT(AudibleFrames(Heard(30000)), 0u);
    // One audible track is enough for the check above, so a failed file is looked for in each
    // entry.
    for (const auto& entry : shore->Entries())
        EXPECT_FALSE(static_cast<tesk::sound::BassSound*>(entry.sound.get())->LoadFailed()) << entry.path;
}

} // namespace

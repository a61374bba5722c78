// Tests of the sound registry, instances, fades, pitch, master volumes, muting and the
// silent device, on the virtual clock.
#include "RecordingDevice.h"
#include "SoundTestSupport.h"

#include "tesk/misc/AppProps.h"
#include "tesk/sound/DeviceBass.h"
#include "tesk/sound/DeviceNull.h"

namespace {

using namespace soundtest;
using tesk::sound::Sound;
using tesk::sound::SoundInstance;
using tesk::sound::SoundRef;

// Drives sounds and their instances against a device that records what it is told, so a test can
// compare the values sent with those it asked for. Calls on an instance only note what is wanted;
// a sound pass then works out volume, pan and frequency and hands them to the device. Apart from
// the last test, which uses the real update thread, passes run only when a test asks for them,
// after moving the virtual clock. Tests release the instance references they get, and the
// fixture's teardown shuts the system down.
class SoundInstanceTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        // The base must come first: it selects the virtual clock and pumped passes, without which
        // StartSilent would start an update thread that races with the test.
        SoundSystemTest::SetUp();
        device = new RecordingDevice();
        // Installed before StartSilent, which keeps a device already set; the tests read this
        // one's records later.
        tesk::sound::SetDevice(device);
        tesk::sound::StartSilent({}, {});
    }
    // A started instance, with its sound thread pass done.
    RecordingInstance* Start(const char* name, float fadeIn = 0.0f, int kind = tesk::sound::kEffect)
    {
        // The pass sends the first values, so volumes.front() is valid on return. The caller owns
        // one reference and must release it.
        SoundRef sound = Sound::Get(name, kind);
        SoundInstance* instance = sound->NewInstance();
        instance->Play(fadeIn, false);
        tesk::sound::RunPass();
        return AsRecording(instance);
    }
    RecordingDevice* device = nullptr;
};

TEST_F(SoundInstanceTest, NamesDifferingInCaseOrSeparatorGiveOneSound)
{
    SoundRef first = Sound::Get("Sounds/Door", tesk::sound::kEffect);
    SoundRef second = Sound::Get("sounds\\DOOR", tesk::sound::kMusic);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    // The name keeps the letter case of the first request, while its separator becomes a
    // backslash.
    EXPECT_STREQ(first->GetName().c_str(), "Sounds\\Door");
    EXPECT_EQ(second->GetKind(), tesk::sound::kEffect);  // the first request fixed it

    EXPECT_FALSE(Sound::Get("missing", 0));
    EXPECT_FALSE(Sound::Get("MISSING", 0));
    EXPECT_EQ(device->created, 2);  // the failed name was asked for once
}

TEST_F(SoundInstanceTest, PitchInSemitonesBecomesAClampedFrequency)
{
    struct Case {
        // The frequency is 44100 * 2^(semitones / 12), cut to a whole number and held within 100
        // to 100000. Thus -12 gives 22049, just under the exact half; -120 would give about 43 and
        // is raised to 100; 40 would give about 444000 and is lowered to 100000.
        float semitones;
        int hz;
    } cases[] = {{0, 44100}, {12, 88200}, {-12, 22049}, {-120, 100}, {40, 100000}};
    SoundRef sound = Sound::Get("pitch", 0);
    SoundInstance* instance = sound->NewInstance();
    for (const Case& c : cases) {
        instance->SetPitch(c.semitones);
        EXPECT_EQ(instance->mFrequency, c.hz) << c.semitones;
    }
    // Set before the channel exists, so the first pass has to deliver both pan and pitch.
    instance->mPan = -0.5f;
    instance->SetPitch(12);
    instance->Play(0, true);
    tesk::sound::RunPass();
    EXPECT_EQ(AsRecording(instance)->frequencies, std::vector<int>{88200});
    EXPECT_EQ(AsRecording(instance)->pans, std::vector<float>{-0.5f});
    tesk::sound::RunPass();  // unchanged values are not sent again
    EXPECT_EQ(AsRecording(instance)->frequencies.size(), 1u);
    tesk::sound::ReleaseInstanceRef(instance);
}

TEST_F(SoundInstanceTest, FadeInStartsLowAndReachesFullVolume)
{
    RecordingInstance* instance = Start("fade", 2.0f);
    // A fade starts at 0.01, not 0, and rises by elapsed time over fade time: after 1000 of 2000
    // ms it is 0.01 + 0.5 = 0.51, and after 1950 ms about 0.985.
    EXPECT_FLOAT_EQ(instance->volumes.front(), 0.01f);
    Run(1000);
    EXPECT_NEAR(instance->volumes.back(), 0.51f, 0.01f);
    Run(950);
    EXPECT_LT(instance->volumes.back(), 1.0f);
    Run(50);
    EXPECT_FLOAT_EQ(instance->volumes.back(), 1.0f);
    EXPECT_FLOAT_EQ(instance->FadeLevel(), 1.0f);

    // A fade of 5 ms is too short to be heard as one, so the first value sent is already full
    // volume.
    RecordingInstance* quick = Start("quick", 0.005f);
    EXPECT_FLOAT_EQ(quick->volumes.front(), 1.0f);
    tesk::sound::ReleaseInstanceRef(instance);
    tesk::sound::ReleaseInstanceRef(quick);
}

TEST_F(SoundInstanceTest, FadeOutStopsTheChannelOnTime)
{
    RecordingInstance* instance = Start("out");
    // The level falls linearly over 1000 ms, so it is halfway after ten passes, and the pass at
    // 1000 ms stops the channel.
    instance->Stop(1.0f);
    Run(500);
    EXPECT_NEAR(instance->volumes.back(), 0.5f, 0.01f);
    EXPECT_TRUE(instance->playing);
    Run(500);
    EXPECT_FALSE(instance->playing);

    RecordingInstance* now = Start("now");
    now->Stop(0.0f);
    EXPECT_TRUE(now->playing);  // the sound thread stops it
    tesk::sound::RunPass();
    EXPECT_FALSE(now->playing);
    tesk::sound::ReleaseInstanceRef(instance);
    tesk::sound::ReleaseInstanceRef(now);
}

TEST_F(SoundInstanceTest, MasterVolumesByKindAndMuteCount)
{
    RecordingInstance* effect = Start("effect");
    RecordingInstance* music = Start("music", 0, tesk::sound::kMusic);
    tesk::sound::EffectsMasterVolume = 0.5f;
    tesk::sound::MusicMasterVolume = 0.25f;
    tesk::sound::RunPass();
    EXPECT_FLOAT_EQ(effect->volumes.back(), 0.5f);
    EXPECT_FLOAT_EQ(music->volumes.back(), 0.25f);

    tesk::sound::RaiseMute();
    tesk::sound::RaiseMute();
    // Changed while muted: the value is kept and shows up after unmuting as 0.8 * 0.5 = 0.4.
    effect->mVolume = 0.8f;
    tesk::sound::RunPass();
    EXPECT_FLOAT_EQ(effect->volumes.back(), 0.0f);
    // Two raises need two lowers, so one mute is still in force here.
    tesk::sound::LowerMute();
    tesk::sound::RunPass();
    EXPECT_FLOAT_EQ(effect->volumes.back(), 0.0f);
    tesk::sound::LowerMute();
    tesk::sound::LowerMute();  // never below 0
    tesk::sound::RunPass();
    EXPECT_FLOAT_EQ(effect->volumes.back(), 0.4f);
    EXPECT_EQ(tesk::sound::MuteCount(), 0u);
    tesk::sound::ReleaseInstanceRef(effect);
    tesk::sound::ReleaseInstanceRef(music);
}

TEST_F(SoundInstanceTest, InstancesGoBackToThePoolOnceStoppedAndReleased)
{
    SoundRef sound = Sound::Get("pool", 0);
    std::vector<SoundInstance*> instances;
    for (int i = 0; i < 256; ++i)
        instances.push_back(sound->Play(false));
    EXPECT_EQ(sound->Play(false), nullptr);  // the 257th
    EXPECT_EQ(sound->InstanceCount(), 256);

    // Weakly held: gone after it stops. Strongly held: stays, silent, until released.
    tesk::mem::SharedHandle* weak = instances[0]->Handle();
    // The weak count is taken before the strong reference goes, so the handle can still be asked
    // about after its instance is gone.
    tesk::mem::SharedHandle::AddWeak(weak);
    tesk::sound::ReleaseInstanceRef(instances[0]);
    // The pointer is still good after the release, because the instance is playing and no pass has
    // run to recycle it.
    instances[0]->Stop(0);
    instances[1]->Stop(0);
    tesk::sound::RunPass();
    tesk::sound::RunPass();
    EXPECT_FALSE(tesk::sound::IsHandlePlaying(weak));
    // Only the first instance is back; the second has stopped too but is still strongly held.
    EXPECT_EQ(device->pool.FreeCount(), 1);
    tesk::sound::ReleaseInstanceRef(instances[1]);
    tesk::sound::RunPass();
    EXPECT_EQ(device->pool.FreeCount(), 2);
    tesk::sound::StopAndReleaseHandle(weak);
    EXPECT_EQ(weak, nullptr);
    for (size_t i = 2; i < instances.size(); ++i)
        tesk::sound::ReleaseInstanceRef(instances[i]);
}

// Installs no recording device, so the system picks its own.
class NullDeviceTest : public SoundSystemTest {};

TEST_F(NullDeviceTest, ChannelsCountAsPlayingForAShortWhile)
{
    tesk::sound::StartSilent({}, {});
    SoundRef sound = Sound::Get("any", 0);
    SoundInstance* once = sound->Play(false);
    SoundInstance* looped = sound->Play(true);
    // No pass runs here; the clock alone ends the channels, the looped one at 150 ms and the other
    // at 149 + 1 + 199 + 1 = 350 ms.
    tesk::MsTimer::AdvanceVirtualClock(149);
    EXPECT_TRUE(looped->IsChannelPlaying());
    tesk::MsTimer::AdvanceVirtualClock(1);
    EXPECT_FALSE(looped->IsChannelPlaying());
    tesk::MsTimer::AdvanceVirtualClock(199);
    EXPECT_TRUE(once->IsChannelPlaying());
    tesk::MsTimer::AdvanceVirtualClock(1);
    EXPECT_FALSE(once->IsChannelPlaying());
    tesk::sound::ReleaseInstanceRef(once);
    tesk::sound::ReleaseInstanceRef(looped);
}

TEST_F(NullDeviceTest, StartForAppFollowsNoSoundNeeded)
{
    // Chosen before any start, so that the audible device started below writes to memory.
    tesk::sound::AudioMixer::SetOutput(tesk::sound::AudioMixer::Output::kMemory);
    tesk::AppProps props;
    // StartForApp takes no arguments, so what is written through this local object reaches it as
    // shared state.
    props["NoSoundNeeded"] = true;  // as the "-nosound" switch leaves it
    tesk::sound::StartForApp();
    EXPECT_NE(dynamic_cast<tesk::sound::DeviceNull*>(tesk::sound::GetDevice()), nullptr);
    tesk::sound::Shutdown();
    EXPECT_EQ(tesk::sound::GetDevice(), nullptr);

    props["NoSoundNeeded"] = nstd::string();
    tesk::sound::StartForApp();
    EXPECT_NE(dynamic_cast<tesk::sound::DeviceBass*>(tesk::sound::GetDevice()), nullptr);
    // A string turns sound off just as the bool did above; it counts from the next start.
    props["NoSoundNeeded"] = nstd::string("yes");
    tesk::sound::Shutdown();
    tesk::sound::StartForApp();
    EXPECT_NE(dynamic_cast<tesk::sound::DeviceNull*>(tesk::sound::GetDevice()), nullptr);
}

} // namespace

namespace {

// The update thread itself: started by Start, ended and joined by Shutdown, with instances
// made and released on this thread meanwhile.
TEST(SoundThreadTest, ShutdownJoinsTheRunningUpdateThread)
{
    // There is no fixture here, so the test selects the real thread itself, before the start that
    // creates it.
    tesk::sound::SetPumpedPasses(false);
    tesk::sound::StartSilent({}, {});
    tesk::sound::SoundRef sound = tesk::sound::Sound::Get("threaded", 0);
    // Each reference is dropped at once, leaving the update thread to deal with instances that may
    // still be playing, half of them looped.
    for (int i = 0; i < 50; ++i)
        tesk::sound::ReleaseInstanceRef(sound->Play(i % 2 == 0));
    // Dropped first, so that this test holds no sound when the system goes down.
    sound = nullptr;
    tesk::sound::Shutdown();
    EXPECT_EQ(tesk::sound::GetDevice(), nullptr);
}

} // namespace

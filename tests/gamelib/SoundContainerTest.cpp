// Tests of sound parameters and sound containers: drawn values, fades on the game update,
// stopping, releasing, copies and pending starts.
#include <gtest/gtest.h>

#include "gamelib/SoundContainer.h"
#include "sound/RecordingDevice.h"
#include "sound/SoundTestSupport.h"
#include "tesk/core/Random.h"

namespace {

using gamelib::SoundContainer;
using gamelib::SoundParams;
using soundtest::RecordingInstance;
using tesk::sound::SoundInstance;

// A range is a pair of ends in either order. A second end below the allowed values means there is
// no range, and the first end is the value: -1 does this for a volume, while a pan needs less than
// -1, since -1 is itself a valid pan.
TEST(SoundParamsTest, RangesDrawBetweenTheirEndsOrFixTheValue)
{
    tesk::SeedRandom(99);
    struct Case {
        gamelib::FloatPair volume, pan;
        float low, high, panLow, panHigh;
    } cases[] = {
        {{0.5f, -1}, {0, -2}, 0.5f, 0.5f, 0, 0},
        {{0.2f, 0.8f}, {-1, 1}, 0.2f, 0.8f, -1, 1},
        {{0.8f, 0.2f}, {0.5f, -1.5f}, 0.2f, 0.8f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SoundParams params("x");
        params.mVolumeRange = c.volume;
        params.mPanRange = c.pan;
        // Both start outside the values a draw can give, so the first draw replaces them.
        float seenLow = 2, seenHigh = -2;
        for (int i = 0; i < 200; ++i) {
            params.Randomize(true);
            EXPECT_GE(params.mVolume, c.low);
            EXPECT_LE(params.mVolume, c.high);
            EXPECT_GE(params.mPan, c.panLow);
            EXPECT_LE(params.mPan, c.panHigh);
            seenLow = std::min(seenLow, params.mVolume);
            seenHigh = std::max(seenHigh, params.mVolume);
        }
        // The widest range is 0.6, so about one draw in 30 falls within 0.02 of a given end. With
        // 200 draws and a fixed seed both ends are reached dependably.
        EXPECT_NEAR(seenLow, c.low, 0.02f);  // the whole range is used
        EXPECT_NEAR(seenHigh, c.high, 0.02f);
    }
    SoundParams pitched("x");
    pitched.mPitchPair = {3, -1};
    pitched.Randomize(false);
    EXPECT_FLOAT_EQ(pitched.mPitch, 3);
    // For a pitch, -1 is an ordinary value and cannot mark a missing end. A separate flag
    // therefore decides whether the pair is a range; without it the first number is taken.
    pitched.mPitchRand = true;
    pitched.Randomize(false);
    EXPECT_TRUE(pitched.mPitch >= -1 && pitched.mPitch <= 3);
}

// Runs a container on a recording device, so that the tests can read the volume, pan and frequency
// an instance was given. Fades move on when Update sends game updates, and ended instances are
// looked for after a RunPass.
class SoundContainerTest : public soundtest::SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        device = new soundtest::RecordingDevice();
        tesk::sound::SetDevice(device);
        tesk::sound::StartSilent({}, {});
        container.SetSound(tesk::sound::Sound::Get("sounds/bell", 0));
    }
    void TearDown() override
    {
        container = SoundContainer();  // sounds do not outlive the sound system
        SoundSystemTest::TearDown();
    }
    // The reference taken by the lock is given back before returning, so the pointer is only
    // borrowed: it is good as long as something else keeps the instance. Ask again after a new
    // Play or a pass, and do not store it.
    RecordingInstance* Playing(const SoundContainer& which)
    {
        auto* instance = tesk::mem::SharedHandle::LockAs<SoundInstance>(which.Handle());
        if (instance)
            tesk::sound::ReleaseInstanceRef(instance);
        return soundtest::AsRecording(instance);
    }
    // A weak reference of the test's own, to ask later whether the instance still plays.
    static tesk::mem::SharedHandle* Watch(const SoundContainer& which)
    {
        tesk::mem::SharedHandle::AddWeak(which.Handle());
        return which.Handle();
    }
    // Uses up the reference taken by Watch, so each watched handle is to be asked once and not
    // touched afterwards. The answer is read before the release, as that may drop the last
    // reference.
    static bool StillPlays(tesk::mem::SharedHandle* watched)
    {
        const bool playing = tesk::sound::IsHandlePlaying(watched);
        tesk::sound::SoundInstance::ReleaseRef(watched);
        return playing;
    }
    // Goes through the event, so a container fades here only if it has subscribed itself.
    void Update(float seconds, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Ovek::GenerateEvent(gamelib::event::GameUpdate{seconds});
    }
    soundtest::RecordingDevice* device = nullptr;
    SoundContainer container;
    SoundParams params{"sounds/bell"};
};

// The fade-in time is that of a rise from 0 to full volume, not to the drawn one. With 2 seconds
// the volume grows by 0.5 a second: 0.25 after half a second, and the drawn 0.5 already after one,
// where it stays.
TEST_F(SoundContainerTest, FadeInRisesToTheDrawnVolumeAndStops)
{
    params.mVolumeRange = {0.5f, -1};
    params.mFadeIn = 2.0f;
    params.mPanRange = {0.25f, -2};
    params.mPitchPair = {12, -1};
    ASSERT_TRUE(container.Play(params, 0.9f));
    RecordingInstance* instance = Playing(container);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.0f);
    EXPECT_FLOAT_EQ(instance->mPan, 0.25f);  // the caller's pan is not used
    EXPECT_EQ(instance->mFrequency, 88200);
    Update(0.1f, 5);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.25f);
    Update(0.1f, 5);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.5f);
    Update(0.1f, 5);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.5f);

    params.mUseCursorPan = true;
    // The container is played again without a stop, so the instance has to be asked for anew. With
    // the cursor pan on, the caller's pan wins over the range.
    ASSERT_TRUE(container.Play(params, -0.75f));
    EXPECT_FLOAT_EQ(Playing(container)->mPan, -0.75f);
}

// Stop takes the fade-out time from the parameters passed to it, so it may be set after Play.
TEST_F(SoundContainerTest, StopFadesOutOrStopsAtOnce)
{
    params.mVolumeRange = {0.8f, -1};
    container.Play(params, 0);
    // Taken before the stop, because the container lets go of its handle and could not be asked
    // later.
    auto* watched = Watch(container);
    params.mFadeOut = 1.0f;
    container.Stop(params);
    Update(0.25f, 2);
    // The fade-out time covers the way from the present volume to silence: after half of it 0.8
    // has become 0.4.
    EXPECT_FLOAT_EQ(Playing(container)->mVolume, 0.4f);
    Update(0.25f, 2);
    tesk::sound::RunPass();
    EXPECT_FALSE(StillPlays(watched));
    EXPECT_EQ(container.Handle(), nullptr);

    params.mFadeOut = 0.0f;
    container.Play(params, 0);
    watched = Watch(container);
    container.Stop(params);
    // No game update is sent this time: without a fade-out, the pass alone must be enough to end
    // the sound.
    tesk::sound::RunPass();
    EXPECT_FALSE(StillPlays(watched));
}

// With true, Release lets a sound that is not looped play on and keeps its handle, whereas a
// looped one would never end by itself and is stopped.
TEST_F(SoundContainerTest, ReleaseStopsOnlyLoopedSoundsWhenAsked)
{
    container.Play(params, 0);
    container.Release(true);
    EXPECT_NE(Playing(container), nullptr);
    params.mLooped = true;
    container.Play(params, 0);
    auto* looped = Watch(container);
    container.Release(true);
    tesk::sound::RunPass();
    EXPECT_FALSE(StillPlays(looped));
    EXPECT_EQ(container.Handle(), nullptr);
}

// A failed Play must leave the pending start in place, so that it can be tried again; a successful
// one clears it.
TEST_F(SoundContainerTest, PlayFailsWithoutSoundOrInstanceAndKeepsPending)
{
    SoundContainer empty;
    empty.SetPending(0.5f, false);
    EXPECT_FALSE(empty.Play(params, 0));
    EXPECT_TRUE(empty.IsPending());

    std::vector<SoundInstance*> all;
    // Takes instances until none is given, so that the container's own Play finds none left.
    while (SoundInstance* instance = container.GetSound()->NewInstance())
        all.push_back(instance);
    container.SetPending(0.5f, false);
    EXPECT_FALSE(container.Play(params, 0));
    EXPECT_TRUE(container.IsPending());
    EXPECT_EQ(container.Handle(), nullptr);
    for (SoundInstance* instance : all)
        tesk::sound::ReleaseInstanceRef(instance);
    // The released instances are available again after a pass, which is why it comes before the
    // second try.
    tesk::sound::RunPass();
    EXPECT_TRUE(container.Play(params, 0));
    EXPECT_FALSE(container.IsPending());
}

// A copy takes over the handle and the pending state, but game updates drive the fade through the
// original alone.
TEST_F(SoundContainerTest, CopiesShareTheInstanceButNotTheSubscription)
{
    params.mFadeIn = 1.0f;
    container.Play(params, 0);
    // The second argument makes it a pending stop; the other tests pass false for a pending start.
    container.SetPending(2.0f, true);
    {
        SoundContainer copy(container);
        EXPECT_EQ(copy.Handle(), container.Handle());
        EXPECT_TRUE(copy.IsStopPending());
        EXPECT_FLOAT_EQ(copy.Delay(), 2.0f);
        Update(0.5f);  // only the original fades
        // One update of 0.5 with a fade-in of 1 second gives 0.5. If the copy were subscribed as
        // well, the same update would count twice and give 1.
        EXPECT_FLOAT_EQ(Playing(copy)->mVolume, 0.5f);
    }
    EXPECT_NE(Playing(container), nullptr);  // the copy's end left the handle alone
    container.ResetPending();
    EXPECT_FALSE(container.IsPending() || container.IsStopPending());
}

} // namespace

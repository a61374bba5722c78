// Object sounds: queued, remembered and stopped commands, and looped sounds handed over
// from one level's objects to the next level's without a restart.
#include "GameObjects/ObjectSoundPlayer.h"

#include "sound/RecordingDevice.h"
#include "sound/SoundTestSupport.h"
#include "tesk/core/SharedHandle.h"
#include "tesk/sound/SoundInstance.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// State 1 asks for the sound to play and state 0 for it to stop; the tests build both kinds here.
SoundAction Command(const char* path, bool looped, float delay = 0.0f, int state = 1)
{
    SoundAction command;
    command.mPath = path;
    command.mLooped = looped;
    command.mDelay = delay;
    command.mState = state;
    return command;
}

// Gives each test a silent sound system and two players: level1 for the level being left, level2
// for the one being entered. As members, both are still stopped in TearDown when an ASSERT ends a
// test early.
class ObjectSoundPlayerTest : public soundtest::SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        // The recording device is put in place before the silent start, so the system starts with
        // it.
        tesk::sound::SetDevice(new soundtest::RecordingDevice());
        tesk::sound::StartSilent({}, {});
    }
    void TearDown() override
    {
        // Players release their sounds before the sound system goes.
        level1.StopAll();
        level2.StopAll();
        SoundSystemTest::TearDown();
    }
    static float Volume(const gamelib::SoundContainer& container) { return container.CurrentVolume(); }
    // The pan and the frequency the instance plays with now.
    static std::pair<float, int> PanAndFrequency(const gamelib::SoundContainer& container)
    {
        // A successful lock holds a reference that must be given back with ReleaseInstanceRef. The
        // values are copied out first, since the instance may not be touched after that. A sound
        // that is gone yields zeros.
        auto* instance = tesk::mem::SharedHandle::LockAs<tesk::sound::SoundInstance>(container.Handle());
        if (instance == nullptr)
            return {0.0f, 0};
        const std::pair<float, int> values(instance->mPan.load(), instance->mFrequency.load());
        tesk::sound::ReleaseInstanceRef(instance);
        return values;
    }

    ObjectSoundPlayer level1;
    ObjectSoundPlayer level2;
};

TEST_F(ObjectSoundPlayerTest, CommandsOfAHiddenLevelWaitOrPlayByTheirKind)
{
    const SoundAction surf = Command("sounds/surf", true);
    const SoundAction bell = Command("sounds/bell", false, 0.5f);
    level1.Register(surf);
    level1.Register(bell);
    EXPECT_FALSE(level1.IsPreloaded("sounds/gong"));

    // The second argument says whether the level is shown. Here it is hidden, which holds back the
    // looped sound but not the one-shot.
    level1.Play(surf, false);
    level1.Play(bell, false);
    level1.Update(0.4f);
    EXPECT_TRUE(level1.Playing().empty()) << "a looped sound of a hidden level waits; the one-shot waits its delay";
    EXPECT_EQ(level1.Remembered().size(), 1u);
    // 0.4 + 0.1 reaches the bell's delay of 0.5 seconds.
    level1.Update(0.1f);
    ASSERT_EQ(level1.Playing().size(), 1u) << "the one-shot plays anyway";

    level1.StartLevelSounds();
    EXPECT_EQ(level1.Playing().size(), 2u) << "shown: the remembered looped sound starts";

    // The stop finds the remembered surf by its path, although this command is not marked as
    // looped. It does not touch the surf already playing, which is why two sounds are still
    // counted below.
    level1.Play(Command("sounds/surf", false, 0.0f, 0), false);
    EXPECT_TRUE(level1.Remembered().empty()) << "a stop of a hidden level forgets the remembered sound";

    level1.Play(Command("sounds/gong", false), true);
    level1.Update(0.0f);
    EXPECT_EQ(level1.Playing().size(), 2u) << "a sound never preloaded does nothing";

    level1.StopLooped();
    level1.Update(0.0f);
    EXPECT_EQ(level1.Playing().size(), 1u) << "leaving the level stops only looped sounds";
}

TEST_F(ObjectSoundPlayerTest, AStopCommandFadesItsSoundOut)
{
    level1.Register(Command("sounds/surf", true));
    level1.Play(Command("sounds/surf", true), true);
    // Play only queues a command, even one without delay; Update starts it. Without this call
    // Playing would still be empty.
    level1.Update(0.0f);
    ASSERT_EQ(level1.Playing().size(), 1u);
    // Keeps the container alive for the checks, whatever the player does with its own pointer.
    boost::intrusive_ptr<gamelib::SoundContainer> playing = level1.Playing()[0];
    SoundAction stop = Command("sounds/surf", false, 0.0f, 0);
    stop.mFadeOut = 2.0f;
    level1.Play(stop, true);
    level1.Update(0.0f);
    EXPECT_TRUE(level1.Remembered().empty());
    // The fade advances with the GameUpdate event, not with the player's Update. Two events of one
    // second use up the two-second fade.
    Ovek::GenerateEvent(gamelib::event::GameUpdate{1.0f});
    EXPECT_NEAR(Volume(*playing), 0.5f, 1e-4f) << "half way through a two-second fade";
    Ovek::GenerateEvent(gamelib::event::GameUpdate{1.0f});
    EXPECT_FALSE(playing->IsAlive());
}

TEST_F(ObjectSoundPlayerTest, ALoopBothLevelsPlayGoesOnAndTheOthersFadeOut)
{
    // The order matters: surf is index 0 and gulls index 1 in Playing, and the hand-over below
    // keeps that order.
    for (const char* path : {"sounds/surf", "sounds/gulls"}) {
        level1.Register(Command(path, true));
        level1.Play(Command(path, true), true);
    }
    level1.Update(0.0f);
    ASSERT_EQ(level1.Playing().size(), 2u);
    boost::intrusive_ptr<gamelib::SoundContainer> surf = level1.Playing()[0];
    boost::intrusive_ptr<gamelib::SoundContainer> gulls = level1.Playing()[1];

    // The destination only remembers its command (its level is not shown yet): the sound
    // handed over goes to the volume that command asks for.
    SoundAction quieter = Command("sounds/surf", true);
    quieter.mVolumeRange = {0.5f, -1.0f};
    level2.Register(quieter);
    level2.Play(quieter, false);

    // Hand-over takes two steps: the new level lists its looped commands, then the old level gives
    // up its looped sounds and pairs them with that list. A paired command is taken off the list,
    // so the list ends empty; gulls finds no partner and gets no target.
    tesk::vector<SoundAction*> candidates;
    level2.CollectLooped(candidates);
    tesk::vector<ObjectSound> carried;
    level1.TakeOverLooped(carried, candidates);
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_TRUE(carried[0].HasTarget());
    EXPECT_FALSE(carried[1].HasTarget());
    EXPECT_TRUE(level1.Playing().empty());
    EXPECT_TRUE(candidates.empty());

    level2.StartLevelSounds();
    EXPECT_TRUE(level2.Playing().empty()) << "a command taken by a hand-over is not started again";

    // Half way, surf has gone from 1 towards its target of 0.5 and stands at 0.75, while gulls
    // fades towards silence and stands at 0.5.
    for (ObjectSound& sound : carried)
        sound.SetCrossfade(0.5f);
    EXPECT_NEAR(Volume(*surf), 0.75f, 1e-4f);
    EXPECT_NEAR(Volume(*gulls), 0.5f, 1e-4f);
    // Release ends the hand-over whatever the cross-fade has reached. With a target, the sound
    // moves into level2 at the full target volume of 0.5; without one, it is stopped.
    EXPECT_TRUE(carried[0].Release()) << "played on";
    EXPECT_FALSE(carried[1].Release()) << "stopped";
    ASSERT_EQ(level2.Playing().size(), 1u);
    EXPECT_EQ(level2.Playing()[0], surf) << "the same instance plays on in the new level";
    EXPECT_TRUE(surf->IsAlive());
    EXPECT_NEAR(Volume(*surf), 0.5f, 1e-4f);
    EXPECT_FALSE(gulls->IsAlive());
}

// A loop carried over a level change starts its cross-fade from the pan and pitch it plays
// with, whether a command of the next level takes it over or it fades out alone.
TEST_F(ObjectSoundPlayerTest, AHandedOverLoopStartsFromItsPlayingPanAndPitch)
{
    // Pitch is given in semitones, so 12 doubles the frequency and -12 halves it: 44100 becomes
    // 88200 or 22050.
    auto played = [](const char* path, float pan, float pitch) {
        SoundAction command = Command(path, true);
        command.mPanRange = {pan, -2.0f};
        command.mPitchPair = {pitch, -1.0f};
        return command;
    };
    for (const SoundAction& command : {played("sounds/surf", 0.6f, 12.0f), played("sounds/gulls", -0.5f, -12.0f)}) {
        level1.Register(command);
        level1.Play(command, true);
    }
    level1.Update(0.0f);
    ASSERT_EQ(level1.Playing().size(), 2u);
    boost::intrusive_ptr<gamelib::SoundContainer> surf = level1.Playing()[0];
    boost::intrusive_ptr<gamelib::SoundContainer> gulls = level1.Playing()[1];
    // The pan and the frequency (44100 Hz an octave up or down) an instance plays with.
    auto expectPlaying = [](const gamelib::SoundContainer& sound, float pan, int frequency, const char* what) {
        const std::pair<float, int> playing = PanAndFrequency(sound);
        EXPECT_NEAR(playing.first, pan, 1e-5f) << what;
        EXPECT_NEAR(playing.second, frequency, 2) << what;
    };
    expectPlaying(*surf, 0.6f, 88200, "started");

    // The next level wants surf in the middle at its normal pitch, and it has no command for
    // gulls.
    const SoundAction centred = played("sounds/surf", 0.0f, 0.0f);
    level2.Register(centred);
    level2.Play(centred, false);
    tesk::vector<SoundAction*> candidates;
    level2.CollectLooped(candidates);
    tesk::vector<ObjectSound> carried;
    level1.TakeOverLooped(carried, candidates);
    ASSERT_EQ(carried.size(), 2u);

    // A cross-fade of 0 must leave each loop as it was playing; a jump to the new command's values
    // would show up here.
    for (ObjectSound& sound : carried)
        sound.SetCrossfade(0.0f);
    expectPlaying(*surf, 0.6f, 88200, "the taken-over loop does not jump");
    expectPlaying(*gulls, -0.5f, 22050, "the lone loop does not jump");
    for (ObjectSound& sound : carried)
        sound.SetCrossfade(0.5f);
    // The pitch is blended in semitones and not in hertz: half way from 12 to 0 is 6, and 44100
    // times the square root of 2 is 62367. Blending the frequencies would give 66150.
    expectPlaying(*surf, 0.3f, 62367, "half way to the next level's pan and pitch (six semitones up)");
    expectPlaying(*gulls, -0.5f, 22050, "fading out alone keeps pan and pitch");
    // Ends both hand-overs before the fixture is torn down: surf passes to level2, which TearDown
    // stops, and gulls stops here.
    for (ObjectSound& sound : carried)
        sound.Release();
}

} // namespace

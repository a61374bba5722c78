// Tests of ambient tracks on the silent device (one-shots last 350 ms there): reading the
// file, the schedule on a seeded generator, the play limit, fades and the master level.
#include "RecordingDevice.h"
#include "SoundTestSupport.h"

#include <set>

#include "tesk/core/Random.h"
#include "tesk/sound/AmbientStatsVisitor.h"
#include "tesk/sound/AmbientTrackList.h"
#include "tesk/sound/SoundsStatsVisitor.h"

namespace {

using namespace soundtest;
using Ovek::AmbientTrackList;
using Ovek::TheAmbientTrack;
using TrackRef = boost::intrusive_ptr<TheAmbientTrack>;

// Plays ambient tracks on virtual time, so schedules and fades can be checked without waiting.
// Load writes the XML, mounts the files, starts silent sound and only then reads the track. Each
// Step moves the clock, runs a sound pass and updates the tracks, in that order. A track moves its
// entries between a schedule of remaining delays and a list of playing sounds, while its fade
// level and the shared master level scale the volume.
class AmbientTrackTest : public SoundFilesTest {
protected:
    void SetUp() override
    {
        SoundFilesTest::SetUp();
        // A fixed seed makes the random delays repeatable, and one test predicts them from the
        // same number.
        tesk::SeedRandom(12345);
    }
    void TearDown() override
    {
        // The track list is reached through static calls and outlives the fixture object, so it is
        // emptied here before the base class tears down its part.
        AmbientTrackList::Destroy();
        SoundFilesTest::TearDown();
    }
    TrackRef Load(const std::string& xml, bool fetch = true)
    {
        WriteFile(Dirs() / "ambient/shore.xml", xml);
        Mount();
        tesk::sound::StartSilent({}, {});
        return AmbientTrackList::Load(tesk::vfs::Path("ambient\\shore.xml"), fetch);
    }
    // Game updates of 50 ms with the sound thread's passes.
    void Step(int updates = 1)
    {
        for (int i = 0; i < updates; ++i) {
            // The 50 ms on the clock must match the 0.05 s given to Update, or sound endings and
            // track delays would drift apart.
            tesk::MsTimer::AdvanceVirtualClock(50);
            tesk::sound::RunPass();
            AmbientTrackList::Update(0.05f);
        }
    }
    // The index counts playing sounds, not entries of the file, and is not checked, so callers
    // confirm the size of Playing() first.
    static tesk::sound::SoundInstance* InstanceOf(const TrackRef& track, size_t i)
    {
        return static_cast<tesk::sound::SoundInstance*>(track->Playing()[i].handle->object);
    }
};

TEST_F(AmbientTrackTest, ReadsTheFileWithDefaultsAndContainedPaths)
{
    TrackRef track = Load(R"(<AmbientTrack maxSounds="3" path="sfx">
        <Ambient path="gull" volume="0.2 0.8" pan="-1 1" interval="5 10" pitch="-2 2"/>
        <Ambient path="wave"/>
        <Ambient path="../../escape"/>
    </AmbientTrack>)");
    ASSERT_TRUE(track);
    EXPECT_STREQ(track->Name().c_str(), "shore.xml");
    ASSERT_EQ(track->Entries().size(), 3u);
    const auto& gull = track->Entries()[0];
    EXPECT_EQ(std::vector<float>({gull.volumeMin, gull.volumeMax, gull.panMin, gull.panMax, gull.intervalMin,
                                  gull.intervalMax, gull.pitchMin, gull.pitchMax}),
              std::vector<float>({0.2f, 0.8f, -1, 1, 5, 10, -2, 2}));
    // The name joins the folder of the track file, the track's path attribute and the entry's own
    // path.
    EXPECT_STREQ(gull.sound->GetName().c_str(), "ambient\\sfx\\gull");
    const auto& wave = track->Entries()[1];
    EXPECT_EQ(std::vector<float>({wave.volumeMin, wave.volumeMax, wave.intervalMax}), std::vector<float>({1, 1, 0}));
    // The entry stays in the list without a sound, so the positions of the others do not change.
    EXPECT_FALSE(track->Entries()[2].sound);  // a path that would leave the folder
    EXPECT_TRUE(track->IsStopped());

    EXPECT_FALSE(AmbientTrackList::Load(tesk::vfs::Path("ambient\\absent.xml"), true));
    EXPECT_TRUE(AmbientTrackList::Load(tesk::vfs::Path("ambient\\shore.xml"), false)->Entries()[0].path == "gull");
}

// The 0.01 s delays are shorter than one step, so all five entries are due at the first update and
// only the limit keeps three waiting.
TEST_F(AmbientTrackTest, AtMostMaxSoundsPlayAndTheRestFollow)
{
    TrackRef track = Load(R"(<AmbientTrack maxSounds="2">
        <Ambient path="a" interval="0.01 0.01"/><Ambient path="b" interval="0.01 0.01"/>
        <Ambient path="c" interval="0.01 0.01"/><Ambient path="d" interval="0.01 0.01"/>
        <Ambient path="e" interval="0.01 0.01"/>
    </AmbientTrack>)");
    track->Start(0.5f);
    Step();
    EXPECT_EQ(track->Playing().size(), 2u);
    EXPECT_EQ(track->Schedule().size(), 3u);
    std::set<int> started;
    // 60 steps are 3 s. One-shots last 350 ms and two play at a time, so five entries need about
    // three rounds; an entry that was always passed over would be missing from the set.
    for (int i = 0; i < 60; ++i) {
        Step();
        EXPECT_LE(track->Playing().size(), 2u);
        for (const auto& item : track->Playing())
            started.insert(item.entry);
    }
    EXPECT_EQ(started.size(), 5u);
}

TEST_F(AmbientTrackTest, DelaysFollowTheSeededGenerator)
{
    TrackRef track = Load(R"(<AmbientTrack>
        <Ambient path="gull" interval="5 10"/><Ambient path="wind" interval="0 0"/>
    </AmbientTrack>)");
    // A second generator with the fixture's seed yields the same first number, which the track
    // uses for the gull's delay. An extra draw before it would break this match.
    tesk::Random expected(12345);
    const float firstDelay = 5 + 5 * expected.NextFloat();
    track->Start(0.2f);
    Step();
    ASSERT_EQ(track->Playing().size(), 1u);  // "wind" loops from the first update
    EXPECT_EQ(track->Playing()[0].entry, 1);
    EXPECT_TRUE(InstanceOf(track, 0)->mLoop);
    int updates = 1;
    // The cap of 400 updates is 20 s, twice the longest delay, so a sound that fails to start ends
    // the loop instead of hanging the test.
    while (track->Playing().size() < 2 && updates < 400) {
        Step();
        ++updates;
    }
    // Starts fall on whole 50 ms updates, so the tolerance covers the rounding up to a step and
    // one further step.
    EXPECT_NEAR(updates * 0.05f, firstDelay + 0.05f, 0.051f);
    EXPECT_FALSE(InstanceOf(track, 1)->mLoop);
    // Eight steps are 400 ms, enough for the 350 ms sound to end. The new delay is at least 5 s,
    // and little of it has passed by then.
    Step(8);  // the gull ends after 350 ms and waits 5 to 10 s again
    EXPECT_EQ(track->Playing().size(), 1u);
    EXPECT_GE(track->Schedule()[0].remaining, 4.5f);
}

// An interval of 0 0 would loop from the first update if the sound were fetched. The remaining
// time also stays at kNeverDelay after 100 updates, so it is not counted down.
TEST_F(AmbientTrackTest, UnfetchedEntriesNeverPlay)
{
    TrackRef track = Load(R"(<AmbientTrack><Ambient path="gull" interval="0 0"/></AmbientTrack>)", false);
    track->Start(0.2f);
    Step(100);
    EXPECT_TRUE(track->Playing().empty());
    EXPECT_FLOAT_EQ(track->Schedule()[0].remaining, TheAmbientTrack::kNeverDelay);
}

TEST_F(AmbientTrackTest, FadesAndTheMasterLevelReachTheSounds)
{
    tesk::sound::SetDevice(new RecordingDevice());  // its channels play until stopped
    TrackRef track = Load(R"(<AmbientTrack><Ambient path="wind" volume="0.8 0.8"/></AmbientTrack>)");
    // The fade of 1 s is complete after 20 steps of 50 ms. The entry has no interval, so it loops
    // and is still there to measure.
    track->Start(1.0f);
    Step(20);
    EXPECT_FLOAT_EQ(track->Level(), 1.0f);
    ASSERT_EQ(track->Playing().size(), 1u);
    EXPECT_FLOAT_EQ(InstanceOf(track, 0)->mVolume, 0.8f);

    // The master level is capped at 1.
    AmbientTrackList::SetVolume(1.5f);
    EXPECT_FLOAT_EQ(AmbientTrackList::Volume(), 1.0f);
    AmbientTrackList::SetVolume(0.5f);
    Step();
    // The volume is entry times fade times master: 0.8 * 1 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(InstanceOf(track, 0)->mVolume, 0.4f);

    track->Stop(2.0f);
    // Halfway through the 2 s fade the level is 0.5, giving 0.8 * 0.5 * 0.5 = 0.2. The sound keeps
    // playing until the level reaches 0.
    Step(20);
    ASSERT_EQ(track->Playing().size(), 1u);
    EXPECT_NEAR(track->Level(), 0.5f, 1e-4);
    EXPECT_NEAR(InstanceOf(track, 0)->mVolume, 0.2f, 1e-4);
    Step(21);  // sums of 0.05 s steps land a hair above 0 after exactly 2 s
    EXPECT_FLOAT_EQ(track->Level(), 0.0f);
    EXPECT_TRUE(track->Playing().empty());
    EXPECT_TRUE(track->Schedule().empty());

    track->Start(0.0f);  // no fade: heard at once
    Step();
    EXPECT_EQ(track->Playing().size(), 1u);
    // A stop without a fade clears the playing list inside the call, with no update needed.
    track->Stop(0.0f);
    EXPECT_TRUE(track->Playing().empty());
    EXPECT_FLOAT_EQ(track->Level(), 0.0f);
}

TEST_F(AmbientTrackTest, StatisticsListTracksAndSounds)
{
    TrackRef track = Load(R"(<AmbientTrack>
        <Ambient path="wind"/><Ambient path="gull" interval="2 2"/><Ambient path="../x" interval="1 1"/>
    </AmbientTrack>)");
    track->Start(0.5f);
    Step();
    std::ostringstream text;
    Ovek::AmbientStatsVisitor visitor(text, false);
    AmbientTrackList::Visit(visitor);
    // One step of 0.05 s into a 0.5 s fade gives Vol=0.1, and the gull's 2 s delay has dropped to
    // 1.95. The entry without a sound is set in colour marks and does not show its interval of 1
    // s.
    EXPECT_EQ(text.str(), "\nAmbient Track : shore.xml\n\n Vol=0.1 MasterVol=1\n\n"
                          " 1.   wind    - playing\n"
                          " 2.   gull    - pause ( 1.95)\n"
                          " 3.   ^FF0000^../x^oldclr^    - pause ( 666)\n");
    std::ostringstream sounds;
    Ovek::SoundsStatsVisitor soundsVisitor(sounds, true);
    tesk::sound::Sound::VisitAll(soundsVisitor);
    // The sounds come out with gull before wind, unlike the file, and the refused path adds no
    // third line. Each 12-character name is followed by 53 spaces, 65 columns in all.
    EXPECT_EQ(sounds.str(), " 1." + std::string("ambient\\gull").append(53, ' ') + "\n 2." +
                                std::string("ambient\\wind").append(53, ' ') + "\n");
}

} // namespace

// The location's playlist over a device whose channels play until stopped: order and
// pauses, cross-fades between lists, missing tracks and award jingles.
#include <gtest/gtest.h>

#include "Location/LocationMusicPlayer.h"
#include "sound/RecordingDevice.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

namespace {

using soundtest::AsRecording;
using tesk::sound::Music;

class LocationMusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::MsTimer::UseVirtualClock(100000);
        tesk::sound::SetPumpedPasses(true);
        tesk::sound::SetDevice(new soundtest::RecordingDevice());
        tesk::sound::StartSilent({}, {});
        AmbientList beach;
        beach.id = "beach";
        beach.tracks = {"music\\gulls", "music\\waves", "music\\wind"};
        AmbientList indoors;
        indoors.id = "indoors";
        indoors.tracks = {"music\\clock", "music\\missing_song", "music\\waves"};
        lists = {beach, indoors};
    }
    void TearDown() override
    {
        tesk::sound::Shutdown();
        tesk::MsTimer::UseRealClock();
    }
    // Game updates of 50 ms with the sound thread's passes.
    // (Fade rates are levels per millisecond.)
    void Run(LocationMusicPlayer& player, float seconds)
    {
        for (int i = 0; i < int(seconds * 20 + 0.5f); ++i) {
            tesk::MsTimer::AdvanceVirtualClock(50);
            tesk::sound::RunPass();
            player.Update(0.05f);
        }
    }
    static std::string Playing(const LocationMusicPlayer& player)
    {
        Music* music = player.GetPlaying();
        return music && music->IsPlaying() ? music->GetName().str() : std::string("-");
    }
    // The track comes to its own end.
    static void End(Music* music) { AsRecording(music->GetInstance())->playing = false; }

    tesk::vector<AmbientList> lists;
};

TEST_F(LocationMusicPlayerTest, PlaylistPlaysInOrderWithPausesAndWrapsAround)
{
    LocationMusicPlayer player;
    player.Setup("music/surf", "", 1.0f, 3.0f, lists);
    player.SelectList("beach");
    Run(player, 0.9f);
    EXPECT_EQ(Playing(player), "-");  // the start delay still runs
    Run(player, 0.2f);
    EXPECT_EQ(Playing(player), "music\\gulls");
    tesk::sound::MusicRef gulls = player.GetPlaying();
    EXPECT_FALSE(gulls->GetInstance()->mLoop.load());
    EXPECT_GT(gulls->GetInstance()->FadeRate(), 0.0f);

    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        End(player.GetPlaying());
        Run(player, 2.9f);
        EXPECT_EQ(Playing(player), "-") << "the pause after track " << i;
        Run(player, 0.2f);
        order.push_back(Playing(player));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"music\\waves", "music\\wind", "music\\gulls"}));
}

TEST_F(LocationMusicPlayerTest, ListsCrossFadeOnlyWhenTheTrackIsNotTheirs)
{
    LocationMusicPlayer player;
    player.Setup("music/surf", "", 0.0f, 1.0f, lists);
    player.SelectList("beach");
    Run(player, 0.1f);
    End(player.GetPlaying());
    Run(player, 1.1f);
    ASSERT_EQ(Playing(player), "music\\waves");
    tesk::sound::MusicRef waves = player.GetPlaying();

    // "indoors" holds the wave track: it plays on, and the next track is indoors' first.
    player.SelectList("indoors");
    EXPECT_EQ(player.GetPlaying(), waves.get());
    End(waves.get());
    Run(player, 1.1f);
    EXPECT_EQ(Playing(player), "music\\clock");

    // Back on the beach, which does not hold the clock: at once its next track, with the
    // clock fading out over 2.7 s.
    tesk::sound::MusicRef clock = player.GetPlaying();
    player.SelectList("beach");
    EXPECT_EQ(Playing(player), "music\\wind");
    EXPECT_NEAR(clock->GetInstance()->FadeRate(), -0.001f / 2.7f, 1e-7);
    Run(player, 2.8f);
    EXPECT_FALSE(clock->IsPlaying());

    // A list whose next track cannot be found plays the location's music and keeps its place.
    player.SelectList("indoors");
    End(player.GetPlaying());
    Run(player, 1.1f);
    EXPECT_EQ(Playing(player), "music\\surf");
    End(player.GetPlaying());
    Run(player, 1.1f);
    EXPECT_EQ(Playing(player), "music\\surf");

    // An unknown id leaves the music running; later tracks are the location's music.
    player.SelectList("attic");
    EXPECT_EQ(player.GetSelectedList(), "");
    EXPECT_EQ(Playing(player), "music\\surf");
}

TEST_F(LocationMusicPlayerTest, AwardsInterruptTheTrackOnlyOnceEnabled)
{
    LocationMusicPlayer player;
    player.Setup("", "music/fanfare", 0.0f, 2.0f, lists);
    player.SelectList("beach");
    Run(player, 0.1f);
    tesk::sound::MusicRef gulls = player.GetPlaying();
    ASSERT_EQ(Playing(player), "music\\gulls");

    player.PlayAward("music/jingle");
    EXPECT_TRUE(gulls->IsPlaying());  // not enabled yet: nothing happens
    EXPECT_EQ(player.GetAwardMusic()->GetName().str(), "music\\fanfare");

    player.SetEnabled(true);
    player.PlayAward("music/jingle");
    tesk::sound::MusicRef jingle = player.GetAwardMusic();
    ASSERT_EQ(jingle->GetName().str(), "music\\jingle");
    EXPECT_TRUE(jingle->IsPlaying());
    EXPECT_NEAR(gulls->GetInstance()->FadeRate(), -0.001f / 2.7f, 1e-7);
    // While the jingle plays nothing starts; after it the pause runs, then the list goes on.
    Run(player, 5.0f);
    EXPECT_FALSE(gulls->IsPlaying());
    EXPECT_TRUE(jingle->IsPlaying());
    End(jingle.get());
    Run(player, 1.9f);
    EXPECT_EQ(Playing(player), "-");
    Run(player, 0.2f);
    EXPECT_EQ(Playing(player), "music\\waves");
    // An award that cannot be found changes nothing.
    player.PlayAward("music/missing_award");
    EXPECT_EQ(player.GetAwardMusic(), jingle.get());
}

TEST_F(LocationMusicPlayerTest, LeavingTheLocationFadesTheTrackOut)
{
    tesk::sound::MusicRef kept;
    {
        LocationMusicPlayer player;
        player.Setup("music/surf", "", 0.0f, 0.0f, {});
        Run(player, 0.1f);
        kept = player.GetPlaying();
        ASSERT_TRUE(kept && kept->IsPlaying());
    }
    EXPECT_NEAR(kept->GetInstance()->FadeRate(), -0.001f / 0.5f, 1e-7);
}

} // namespace

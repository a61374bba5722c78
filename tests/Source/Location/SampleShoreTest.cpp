// The sample game's first location as the game structure reads it: its levels, its
// playlists and step sounds, which must all be files of the built content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "Hints/LocationHint.h"
#include "Location/LocationBoard.h"
#include "GAME/LocationLoadProgress.h"
#include "SampleProgram.h"
#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Vfs.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/core/MP.h"

namespace {

// Only whether the open gives a non-null result counts; nothing is read from the file.
bool Opens(const nstd::string& name)
{
    return tesk::vfs::Open(tesk::vfs::Path(name), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries) != nullptr;
}

// The descriptions name sounds without an extension, so either format will do: a step "x" passes
// if x.ogg or x.wav opens. The .wav is tried only when the .ogg does not open.
bool SoundFileExists(const nstd::string& name) { return Opens(name + ".ogg") || Opens(name + ".wav"); }

TEST(SampleShoreTest, TheShoreHasItsLevelsMusicAndStoryHints)
{
    // The skip returns from the test body, so it has to come before the mount, which is undone
    // only at the end.
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    ASSERT_TRUE(sampletest::MountSampleGame());
    GameStructure structure;
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    const LocationDesc* shore = structure.FindLocation("shore");
    ASSERT_NE(shore, nullptr);
    EXPECT_EQ(shore->index, 0);
    ASSERT_TRUE(shore->strings);
    EXPECT_EQ(shore->strings->Get("Cottage"), "The Keeper's Cottage");

    int ordinary = 0, popup = 0;
    // The conditional picks which of the two counters the += 1 raises, so each level is counted
    // once, as popup or as ordinary.
    for (const LevelDesc& level : shore->levels) {
        (level.popup ? popup : ordinary) += 1;
        EXPECT_FALSE(level.step_sounds.empty()) << level.path.c_str();
        for (const nstd::string& step : level.step_sounds)
            EXPECT_TRUE(SoundFileExists(step)) << step.c_str();
    }
    // Lower bounds, so levels can be added to the sample without touching the test.
    EXPECT_GE(ordinary, 3);
    EXPECT_GE(popup, 1);
    EXPECT_EQ(shore->levels[0].path, "Shore");

    // Every playlist a level names exists, and every track is a music file.
    for (const LevelDesc& level : shore->levels) {
        // A level may name no playlist; only a name that is given must match a list's id.
        if (level.ambient_list.empty())
            continue;
        bool found = false;
        for (const AmbientList& list : shore->ambientLists)
            found = found || list.id == level.ambient_list;
        EXPECT_TRUE(found) << level.ambient_list.c_str();
    }
    for (const AmbientList& list : shore->ambientLists) {
        EXPECT_GE(list.tracks.size(), 2u);
        for (const nstd::string& track : list.tracks)
            EXPECT_TRUE(SoundFileExists(track)) << track.c_str();
    }
    EXPECT_TRUE(SoundFileExists(shore->amb_music));
    EXPECT_TRUE(SoundFileExists(shore->awardt_music));
    // The sample settings make the transitions visible.
    EXPECT_FLOAT_EQ(gSettings.TransitionLevelTime, 1.0f);

    // The hints are read straight from the location's folder with no board built, so the state
    // checked is the one current right after loading.
    LocationHint hint("locations/shore");
    ASSERT_NE(hint.GetCurrentState(), nullptr);
    EXPECT_EQ(hint.GetCurrentState()->level, "Shore");
    tesk::vfs::Shutdown();
}

// Kept outside the test because the listener below is a lambda without captures, which can reach
// only variables of static lifetime.
std::vector<std::string> gContentErrors;

// The Shore played as a location: its levels build without a content error, the shore is
// shown first, and a jump moves to the cottage through a transition and back again.
TEST(SampleShoreTest, TheShoreJumpsBetweenItsLevels)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    sampletest::ScopedSampleProgram program;
    ASSERT_TRUE(program.StartContent());
    gContentErrors.clear();
    // The earlier listener is kept so that it can be put back after the block.
    ContentErrorListener previous = SetContentErrorListener([](const char* text) { gContentErrors.push_back(text); });
    {
        // The structure is declared before the board because the board is given a pointer to one
        // of its descriptions; locals go in reverse order, so the board's reference is dropped
        // first. The block also ends before the listener is restored, so errors told while these
        // go are still collected.
        GameStructure structure;
        ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
        LocationLoadProgress progress;
        progress.stop = false;
        LocationBoardPtr board(new LocationBoard(nullptr, structure.FindLocation("shore"), progress));
        board->RestoreState(progress);
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(gContentErrors.empty()) << gContentErrors.front();
        ASSERT_GE(board->Levels().size(), 3u);
        ASSERT_NE(board->GetActiveLevel(), nullptr);
        EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "Shore");
        EXPECT_EQ(board->GetMusic().GetSelectedList(), "beach");

        GameEvent_JumpLevel jump;
        jump.level_name = "Cottage";
        Ovek::GenerateEvent(jump);
        // One update after the event the level entered is already active and its playlist
        // selected, while the transition still runs: the switch comes at the start of the
        // transition, not at its end.
        board->UpdateF(2.0f);
        EXPECT_TRUE(board->IsTransitionRunning());
        EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "Cottage");
        EXPECT_EQ(board->GetMusic().GetSelectedList(), "rooms");
        // Sixty updates of 2.0 advance the board by 120 in all, by which the transition must have
        // ended.
        for (int frame = 0; frame < 60; ++frame)
            board->UpdateF(2.0f);
        EXPECT_FALSE(board->IsTransitionRunning());
        // The same event is sent again with only the level name changed. The way back is checked
        // after a single update, without waiting for its transition to end.
        jump.level_name = "Shore";
        Ovek::GenerateEvent(jump);
        board->UpdateF(2.0f);
        EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "Shore");
        // The list is not cleared after the first check, so this one covers both jumps as well.
        EXPECT_TRUE(gContentErrors.empty()) << gContentErrors.front();
    }
    SetContentErrorListener(previous);
}

} // namespace

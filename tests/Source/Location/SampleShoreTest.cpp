// The sample game's first location as the game structure reads it: its levels, its
// playlists and step sounds, which must all be files of the built content.
#include <gtest/gtest.h>

#include "Hints/LocationHint.h"
#include "SampleGame.h"
#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "tesk/core/Vfs.h"
#include "tesk/core/MP.h"

namespace {

bool Opens(const nstd::string& name)
{
    return tesk::vfs::Open(tesk::vfs::Path(name), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries) != nullptr;
}

bool SoundFileExists(const nstd::string& name) { return Opens(name + ".ogg") || Opens(name + ".wav"); }

TEST(SampleShoreTest, TheShoreHasItsLevelsMusicAndStoryHints)
{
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
    for (const LevelDesc& level : shore->levels) {
        (level.popup ? popup : ordinary) += 1;
        EXPECT_FALSE(level.step_sounds.empty()) << level.path.c_str();
        for (const nstd::string& step : level.step_sounds)
            EXPECT_TRUE(SoundFileExists(step)) << step.c_str();
    }
    EXPECT_GE(ordinary, 3);
    EXPECT_GE(popup, 1);
    EXPECT_EQ(shore->levels[0].path, "Shore");

    // Every playlist a level names exists, and every track is a music file.
    for (const LevelDesc& level : shore->levels) {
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

    LocationHint hint("locations/shore");
    ASSERT_NE(hint.GetCurrentState(), nullptr);
    EXPECT_EQ(hint.GetCurrentState()->level, "Shore");
    tesk::vfs::Shutdown();
}

} // namespace

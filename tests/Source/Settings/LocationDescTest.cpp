// The location description: levels, flags, step sounds, music names and playlists.
#include <gtest/gtest.h>

#include "Events/ContentError.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"
#include "Source/Location/LocationTestSupport.h"
#include "tesk/core/ContentErrors.h"

#include <string>
#include <vector>

namespace {

using locationtest::LocationFilesTest;

constexpr const char* kShore =
    "<Location parallax=\"PX_boat\" amb_music=\"surf\" awardt_music=\"\" amb_pause=\"4.5\">\n"
    "  <Levels>\n"
    "    <DefaultSteps><Steps path=\"step_sand\"/><Steps path=\"step_grass\"/></DefaultSteps>\n"
    "    <Level path=\"Shore\" ambient_list=\"beach\" help_obj=\"boatman\"/>\n"
    "    <Level path=\"Cottage\" i_spy=\"true\" can_click=\"true\">\n"
    "      <Steps path=\"step_wood\"/>\n"
    "    </Level>\n"
    "    <Level path=\"Toolbox\" popup=\"True\"/>\n"
    "    <Level path=\"Map\" popup=\"true\"/>\n"
    "  </Levels>\n"
    "</Location>\n"
    "<AmbientLists>\n"
    "  <List id=\"beach\"><Track path=\"gulls\"/><Track path=\"waves\"/></List>\n"
    "  <List id=\"indoors\"/>\n"
    "</AmbientLists>\n";

TEST_F(LocationFilesTest, DescriptionReadsLevelsFlagsStepsAndPlaylists)
{
    Put("locations/Shore/Location.xml", kShore);
    Put("strings/Shore.str.xml", "<StringTable><String id=\"TITLE\">The Shore</String></StringTable>");
    gSettings.AmbientTrackStartDelay = 2.0f;
    gSettings.AmbientTrackPause = 9.0f;

    LocationDesc desc;
    ASSERT_TRUE(desc.Load(tesk::vfs::Path("./locations/"), "Shore"));
    EXPECT_EQ(desc.name, "Shore");
    EXPECT_EQ(desc.dir, "locations\\Shore\\");
    EXPECT_EQ(desc.parallax, "PX_boat");
    EXPECT_EQ(desc.amb_music, "music/surf");
    // Present but empty: no "music/" prefix.
    EXPECT_EQ(desc.awardt_music, "");
    // Absent: the setting; present: the file's value.
    EXPECT_FLOAT_EQ(desc.amb_start_delay, 2.0f);
    EXPECT_FLOAT_EQ(desc.amb_pause, 4.5f);
    ASSERT_TRUE(desc.strings);
    EXPECT_EQ(desc.strings->Get("TITLE"), "The Shore");

    ASSERT_EQ(desc.levels.size(), 4u);
    const LevelDesc& shore = desc.levels[0];
    EXPECT_EQ(shore.path, "Shore");
    EXPECT_EQ(shore.ambient_list, "beach");
    EXPECT_EQ(shore.help_obj, "locations\\Shore\\Shore/boatman");
    // A level without steps of its own takes the defaults; one with its own never does.
    EXPECT_EQ(shore.step_sounds.size(), 2u);
    EXPECT_EQ(shore.step_sounds[1], "./sounds/step_grass");
    const LevelDesc& cottage = desc.levels[1];
    EXPECT_TRUE(cottage.i_spy);
    EXPECT_TRUE(cottage.can_click);
    EXPECT_FALSE(cottage.popup);
    ASSERT_EQ(cottage.step_sounds.size(), 1u);
    EXPECT_EQ(cottage.step_sounds[0], "./sounds/step_wood");
    // Only the exact text "true" holds.
    EXPECT_FALSE(desc.levels[2].popup);
    EXPECT_TRUE(desc.levels[3].popup);

    ASSERT_EQ(desc.ambientLists.size(), 2u);
    EXPECT_EQ(desc.ambientLists[0].id, "beach");
    ASSERT_EQ(desc.ambientLists[0].tracks.size(), 2u);
    EXPECT_EQ(desc.ambientLists[0].tracks[0], "music\\gulls");
    EXPECT_TRUE(desc.ambientLists[1].tracks.empty());
}

TEST_F(LocationFilesTest, PlaylistPositionWrapsAndTracksCompareAsSoundNames)
{
    AmbientList list;
    list.tracks = {"music\\a", "music\\b", "music\\c"};
    int seen[4];
    for (int& at : seen) {
        at = list.next;
        list.NextIndex();
    }
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen[3], 0);
    EXPECT_TRUE(list.Contains("music/B"));
    EXPECT_FALSE(list.Contains("music\\d"));
}

TEST_F(LocationFilesTest, BrokenOrMissingDescriptionsFailOrKeepWhatTheyHold)
{
    // No file: the location is left out.
    LocationDesc missing;
    EXPECT_FALSE(missing.Load(tesk::vfs::Path("./locations/"), "Nowhere"));
    // A name that would leave the root is refused before any file is opened.
    Put("Location.xml", kShore);
    LocationDesc escaping;
    EXPECT_FALSE(escaping.Load(tesk::vfs::Path("./locations/"), ".."));
    // A track outside a list goes nowhere, a broken end keeps what was read, and a
    // missing string table is empty.
    Put("locations/Odd2/Location.xml", "<AmbientLists><Track path=\"t\"/></AmbientLists><Location>");
    LocationDesc odd;
    ASSERT_TRUE(odd.Load(tesk::vfs::Path("./locations/"), "Odd2"));
    EXPECT_TRUE(odd.ambientLists.empty());
    ASSERT_TRUE(odd.strings);
    EXPECT_EQ(odd.strings->Size(), 0);

    // Names that would leave their folder are refused: a level, steps, tracks, music.
    Put("locations/Sly/Location.xml",
        "<Location amb_music=\"../../secret\"><Levels><DefaultSteps><Steps path=\"/etc/x\"/></DefaultSteps>"
        "<Level path=\"../Other\"><Steps path=\"ok\"/></Level><Level path=\"Fine\"><Steps path=\"a/../../b\"/>"
        "</Level></Levels></Location><AmbientLists><List id=\"l\"><Track path=\"..\\up\"/><Track path=\"t\"/>"
        "</List></AmbientLists>");
    LocationDesc sly;
    ASSERT_TRUE(sly.Load(tesk::vfs::Path("./locations/"), "Sly"));
    EXPECT_EQ(sly.amb_music, "");
    EXPECT_TRUE(sly.defaultSteps.empty());
    ASSERT_EQ(sly.levels.size(), 1u);
    EXPECT_EQ(sly.levels[0].path, "Fine");
    EXPECT_TRUE(sly.levels[0].step_sounds.empty());
    ASSERT_EQ(sly.ambientLists.size(), 1u);
    ASSERT_EQ(sly.ambientLists[0].tracks.size(), 1u);
    EXPECT_EQ(sly.ambientLists[0].tracks[0], "music\\t");
}

TEST_F(LocationFilesTest, GameStructureKeepsOneDescriptionPerReadableLocation)
{
    Put("locations/GameStructure.xml",
        "<GameStructure><Normal>\n<Location path=\"Gone\"/><Location path=\"Shore\"/></Normal>"
        "<Extra><Location path=\"Shore2\"/></Extra></GameStructure>");
    Put("locations/Shore/Location.xml", kShore);
    Put("locations/Shore2/Location.xml", "<Location/>");
    static std::vector<std::string> told;
    told.clear();
    tesk::ForgetNamesTold();
    const ContentErrorListener previous = SetContentErrorListener([](const char* text) { told.emplace_back(text); });
    GameStructure structure;
    const bool loaded = structure.Load(tesk::vfs::Path(GameStructure::kRoot));
    SetContentErrorListener(previous);
    ASSERT_TRUE(loaded);
    // A location without its folder is told once, at its line of the structure, and not at the
    // files it lacks.
    std::vector<std::string> aboutGone;
    for (const std::string& text : told)
        if (text.find("Gone") != std::string::npos)
            aboutGone.push_back(text);
    EXPECT_EQ(aboutGone, std::vector<std::string>{"locations/GameStructure.xml, line 2: location \"Gone\" names "
                                                  "nothing (no folder with its Location.xml)"});
    EXPECT_TRUE(structure.DescriptionTold("Gone"));
    ASSERT_EQ(structure.LocationDescs().size(), 2u);
    // The index counts every "Location" entry, loaded or not.
    const LocationDesc* shore = structure.FindLocation("Shore");
    ASSERT_NE(shore, nullptr);
    EXPECT_EQ(shore->index, 1);
    EXPECT_EQ(structure.FindLocation("Shore2")->index, 2);
    EXPECT_EQ(structure.FindLocation("Gone"), nullptr);
    EXPECT_EQ(structure.FindLocationIndex("Shore2"), 1);
    EXPECT_EQ(structure.FindLocationIndex("Gone"), -1);
    // The string table is shared by copies.
    LocationDesc copy = *shore;
    EXPECT_EQ(copy.strings.get(), shore->strings.get());
}

} // namespace

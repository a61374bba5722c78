// The settings file, the game structure's lists and the frame boxes, read from a loose
// data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "core/TempFolder.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"

namespace {

namespace fs = std::filesystem;

// A file system over a fresh "_datadirs" folder that each test fills.
class ContentTest : public ::testing::Test {
protected:
    // The order matters here: the folder must exist and be the resource folder before Mount looks
    // for "_datadirs" in it. gSettings is one global for the whole test program, so it is put back
    // to defaults before each test loads anything.
    void SetUp() override
    {
        fs::create_directories(mFolder / "_datadirs");
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(mFolder.Path().c_str(), true));
        Mount();
        gSettings = Settings();
    }
    void TearDown() override
    {
        // The file system is shut down while mFolder still exists, since members are destroyed
        // only after TearDown. Resetting gSettings keeps one test's values from reaching the next.
        tesk::vfs::Shutdown();
        gSettings = Settings();
    }

    // The loose folder's files are listed when it is mounted.
    static void Mount()
    {
        // Put calls this after each file it writes, so the file system is usually up already and
        // has to be taken down before it starts again.
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    }

    // Writes one file and mounts again, so the new file is listed before the test reads it. The
    // name is relative to "_datadirs"; an absolute one would replace the folder when the paths are
    // joined.
    void Put(const std::string& name, const std::string& text)
    {
        const fs::path path = fs::path(mFolder / "_datadirs") / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before Mount runs. Binary mode keeps line ends as given on
        // every platform.
        std::ofstream(path, std::ios::binary) << text;
        Mount();
    }

    // Loads the settings of one file written from the attributes of a "Settings" element.
    void LoadSettings(const std::string& attributes)
    {
        // Each call overwrites the same file but leaves gSettings alone, so a second call in one
        // test loads on top of the first one's values. The tests of absent values depend on that.
        Put("locations/Settings.xml", "<Settings " + attributes + "/>");
        EXPECT_TRUE(gSettings.Load(tesk::vfs::Path("locations\\Settings.xml")));
    }

    // The test framework builds a new fixture object for each test, so no test sees another's
    // files.
    TempFolder mFolder;
};

TEST_F(ContentTest, PerDifficultyPairsTakeOneOrTwoNumbers)
{
    // The second pair has a space after its comma and the first has none; both forms must parse.
    // The numbers are exact in binary, so plain equality on floats holds.
    LoadSettings("HintFillUpTime=\"30,45\" TipTime=\"12.5, 20\"");
    EXPECT_EQ(gSettings.HintFillUpTime[kDifficultyCasual], 30.0f);
    EXPECT_EQ(gSettings.HintFillUpTime[kDifficultyAdvanced], 45.0f);
    EXPECT_EQ(gSettings.TipTime[kDifficultyCasual], 12.5f);
    EXPECT_EQ(gSettings.TipTime[kDifficultyAdvanced], 20.0f);

    // One number sets casual and leaves advanced as the earlier file left it.
    LoadSettings("HintFillUpTime=\"30\"");
    EXPECT_EQ(gSettings.HintFillUpTime[kDifficultyCasual], 30.0f);
    EXPECT_EQ(gSettings.HintFillUpTime[kDifficultyAdvanced], 45.0f);
}

TEST_F(ContentTest, AbsentOrUnreadableValuesKeepTheirsExceptTheTransitionScale)
{
    const Settings defaults;
    // "fast" is not a number, so CircleSpeed must stay at its default. The fields checked below
    // that this file does not mention show the defaults themselves, such as an alpha of 200.
    LoadSettings("CircleSpeed=\"fast\" PanaramaCoefficient=\"0.5\" TransitionScalePivate=\"2\"");
    EXPECT_EQ(gSettings.CircleSpeed, defaults.CircleSpeed);
    EXPECT_EQ(gSettings.PanaramaCoefficient, 0.5f);
    EXPECT_EQ(gSettings.TransitionScalePivate, 2.0f);
    EXPECT_EQ(gSettings.HintRadius, 1.0f);
    EXPECT_EQ(gSettings.TransitionLevelTime, 0.0f);
    EXPECT_EQ(gSettings.PuzzleFadeColor.a, 200);

    // The transition scale alone falls back to 1 when a later file lacks it.
    LoadSettings("FadeInPeriod=\"0.25\" PuzzleFadeColor=\"10, 20, 30, 40\"");
    EXPECT_EQ(gSettings.TransitionScalePivate, 1.0f);
    EXPECT_EQ(gSettings.PanaramaCoefficient, 0.5f);
    EXPECT_EQ(gSettings.FadeInPeriod, 0.25f);
    // The four numbers are red, green, blue and alpha in that order, so 10 lands in r and 40 in a.
    EXPECT_EQ(gSettings.PuzzleFadeColor.r, 10);
    EXPECT_EQ(gSettings.PuzzleFadeColor.a, 40);

    // A missing file changes nothing.
    EXPECT_FALSE(gSettings.Load(tesk::vfs::Path("locations\\Missing.xml")));
    EXPECT_EQ(gSettings.FadeInPeriod, 0.25f);
}

TEST_F(ContentTest, OnlyTopLevelSettingsElementsCount)
{
    // The nested element carries a different value, so reading it as well could not go unnoticed.
    Put("locations/Settings.xml", "<Settings FadeOutPeriod=\"2\"><Settings FadeOutPeriod=\"9\"/></Settings>");
    ASSERT_TRUE(gSettings.Load(tesk::vfs::Path("locations\\Settings.xml")));
    EXPECT_EQ(gSettings.FadeOutPeriod, 2.0f);
}

TEST_F(ContentTest, ValuesGrowWithTheLocationIndex)
{
    LoadSettings("HintFillUpTime=\"30,45\" HintTimeStep=\"5,10\"");
    // The expected value is the base plus the step times the index, counted from zero: casual 30 +
    // 5 * 0 = 30, advanced 45 + 10 * 2 = 65.
    EXPECT_EQ(Settings::ForLocation(gSettings.HintFillUpTime, gSettings.HintTimeStep, kDifficultyCasual, 0), 30.0f);
    EXPECT_EQ(Settings::ForLocation(gSettings.HintFillUpTime, gSettings.HintTimeStep, kDifficultyAdvanced, 2), 65.0f);
}

// Besides the two lists this holds a section and an element that must be passed over: "elsewhere"
// under Other and the Note under Extra.
constexpr const char* kStructure =
    "<GameStructure>\n"
    "  <Normal>\n"
    "    <Parallax path=\"PX_intro\"/>\n"
    "    <Location path=\"shore\"/>\n"
    "  </Normal>\n"
    "  <Other><Location path=\"elsewhere\"/></Other>\n"
    "  <Extra>\n"
    "    <Location path=\"cove\"/>\n"
    "    <Note path=\"skipped\"/>\n"
    "  </Extra>\n"
    "</GameStructure>\n";

TEST_F(ContentTest, StructureListsEntriesInFileOrder)
{
    Put("locations/GameStructure.xml", kStructure);
    GameStructure structure;
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    ASSERT_EQ(structure.StoryList().size(), 2u);
    EXPECT_EQ(structure.StoryList()[0].kind, StructureEntry::kParallax);
    EXPECT_EQ(structure.StoryList()[0].name, "PX_intro");
    EXPECT_EQ(structure.StoryList()[1].kind, StructureEntry::kLocation);
    EXPECT_EQ(structure.StoryList()[1].name, "shore");
    ASSERT_EQ(structure.ExtraList().size(), 1u);
    EXPECT_EQ(structure.ExtraList()[0].name, "cove");
    // Locations are counted across both lists, cut-scenes not.
    EXPECT_EQ(structure.LocationCount(), 2);

    // Reading again rebuilds the lists rather than adding to them.
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    EXPECT_EQ(structure.StoryList().size(), 2u);
    EXPECT_EQ(structure.LocationCount(), 2);
}

// The hook is a plain function pointer and cannot capture anything, so what the box was told is
// kept in globals.
std::string gReportCaption;
std::string gReportText;

int RecordBox(const char* text, const char* caption, unsigned)
{
    gReportCaption = caption;
    gReportText = text;
    return tesk::kIdOk;
}

TEST_F(ContentTest, ADuplicateNameStopsTheReadingWithAReport)
{
    // The clash is between a Parallax and a Location, so names must be unique across kinds.
    // Reading stops there and "late" is never listed.
    Put("locations/GameStructure.xml",
        "<GameStructure><Normal>\n<Location path=\"shore\"/>\n<Location path=\"cove\"/>\n"
        "<Parallax path=\"shore\"/>\n<Location path=\"late\"/>\n</Normal></GameStructure>");
    gReportCaption.clear();
    gReportText.clear();
    tesk::MessageBoxHook previous = tesk::SetMessageBoxHook(&RecordBox);
    GameStructure structure;
    EXPECT_FALSE(structure.LoadGameStructure(tesk::vfs::Path(GameStructure::kRoot)));
    // The hook is put back before the checks. An ASSERT placed above this line could return early
    // and leave RecordBox installed for later tests.
    tesk::SetMessageBoxHook(previous);
    EXPECT_EQ(gReportCaption, "DBG_MSGBOX");
    EXPECT_NE(gReportText.find("GameStructure.xml -> 2 or more the same names"), std::string::npos) << gReportText;
    EXPECT_NE(gReportText.find("Settings"), std::string::npos) << gReportText;
    // The entries before the duplicate stay.
    ASSERT_EQ(structure.StoryList().size(), 2u);
    EXPECT_EQ(structure.StoryList()[1].name, "cove");
}

TEST_F(ContentTest, EntryPathsStayInsideTheLocationsFolder)
{
    // One path climbs out of the folder and one is absolute. Both are left out of the list, yet
    // the load as a whole still succeeds.
    Put("locations/GameStructure.xml",
        "<GameStructure><Normal><Location path=\"../../escape\"/><Location path=\"/abs\"/>"
        "<Location path=\"shore\"/></Normal></GameStructure>");
    GameStructure structure;
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    ASSERT_EQ(structure.StoryList().size(), 1u);
    EXPECT_EQ(structure.StoryList()[0].name, "shore");
    // A refused location still takes its index.
    EXPECT_EQ(structure.LocationCount(), 3);
}

TEST_F(ContentTest, NoStructureFileMeansNoGame)
{
    GameStructure structure;
    EXPECT_FALSE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    // A file that is present but has both lists empty fails just as a missing one does.
    Put("locations/GameStructure.xml", "<GameStructure><Normal/><Extra/></GameStructure>");
    EXPECT_FALSE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
}

TEST_F(ContentTest, BoxesKeepTheirFirstDefinition)
{
    Put("images/gui/boxes/boxes.xml",
        "<Boxes>"
        "<Box id=\"POPUP\" image_id=\"IMAGE_PANEL\" rect=\"32, 30, 28, 26\" draw_type=\"scale\" draw_from=\"edge\"/>"
        "<Box id=\"PLAIN\" image_id=\"IMAGE_FRAME\" draw_type=\"tile\"/>"
        "<Box id=\"POPUP\" image_id=\"IMAGE_OTHER\"/>"
        "</Boxes>");
    // Load fails without any entries, so the boxes test needs a valid structure too, though it
    // looks only at the boxes.
    Put("locations/GameStructure.xml", kStructure);
    GameStructure structure;
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    GuiBox popup = structure.GetBox("POPUP");
    EXPECT_EQ(popup.imageId, "IMAGE_PANEL");
    // rect gives x, y, width and height in that order. PLAIN has no rect and so reports -1
    // instead.
    EXPECT_EQ(popup.x, 32);
    EXPECT_EQ(popup.y, 30);
    EXPECT_EQ(popup.width, 28);
    EXPECT_EQ(popup.height, 26);
    EXPECT_TRUE(popup.scale);
    EXPECT_TRUE(popup.drawFromEdge);
    const GuiBox plain = structure.GetBox("PLAIN");
    EXPECT_EQ(plain.imageId, "IMAGE_FRAME");
    EXPECT_EQ(plain.x, -1);
    EXPECT_EQ(plain.height, -1);
    EXPECT_FALSE(plain.scale);
    EXPECT_FALSE(plain.drawFromEdge);

    // A later reading of a changed file keeps the boxes of the first.
    Put("images/gui/boxes/boxes.xml", "<Boxes><Box id=\"POPUP\" image_id=\"IMAGE_NEW\"/></Boxes>");
    ASSERT_TRUE(structure.Load(tesk::vfs::Path(GameStructure::kRoot)));
    EXPECT_EQ(structure.GetBox("POPUP").imageId, "IMAGE_PANEL");

    // An unknown id is no error: it gives a box with an empty image id and the same -1 values.
    const GuiBox none = structure.GetBox("MISSING");
    EXPECT_TRUE(none.imageId.empty());
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.width, -1);
    EXPECT_FALSE(none.scale);
}

} // namespace

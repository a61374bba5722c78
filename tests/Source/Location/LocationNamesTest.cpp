// The names a location's story files give, each misspelt in a small location: the structure's
// cut-scenes, the description's music, steps, playlists, levels and help layouts, the hint
// file's levels, objects and dialogs, the task list's texts. Each is told once with its file,
// its element's line and the name when the files are read, and the location is built all the
// same.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "Events/GameNames.h"
#include "GAME/LocationLoadProgress.h"
#include "Game/Diary/NewTaskList.h"
#include "InGame/HelpWidget.h"
#include "Location/LocationBoard.h"
#include "ParallaxBoard.h"
#include "LocationTestSupport.h"
#include "Settings/GameStructure.h"
#include "tesk/core/ContentErrors.h"

namespace {

std::vector<std::string> gTold;

void Collect(const char* text)
{
    gTold.emplace_back(text);
}

// The location "T": a level "A" with the object "lamp", a popup "P" with its help layout, one
// playlist, music, a step sound, a hint state pointing at the lamp with a dialog, one task.
const std::map<std::string, std::string> kLocation = {
    {"locations/GameStructure.xml",
     "<GameStructure>\n<Normal>\n<Parallax path=\"PX_a\"/>\n<Location path=\"T\"/>\n</Normal>\n</GameStructure>\n"},
    {"pxs/PX_a.xml", "<Scene/>\n"},
    {"locations/T/Location.xml",
     "<Location amb_music=\"m\" parallax=\"PX_a\">\n<Levels>\n<DefaultSteps><Steps path=\"s\"/></DefaultSteps>\n"
     "<Level path=\"A\" ambient_list=\"l\"/>\n<Level path=\"P\" popup=\"true\" help_obj=\"help\"/>\n</Levels>\n"
     "</Location>\n<AmbientLists><List id=\"l\">\n<Track path=\"t\"/>\n</List></AmbientLists>\n"},
    {"music/m.ogg", "OggS"},
    {"music/t.ogg", "OggS"},
    {"sounds/s.ogg", "OggS"},
    {"locations/T/A/gameobjects.xml",
     "<Scene><GameObjects>\n<GameObject name=\"lamp\" type=\"ClickObj\"><Collision>"
     "<CollisionRect center=\"100 100\" wh=\"10 10\"/></Collision></GameObject>\n</GameObjects></Scene>\n"},
    {"locations/T/P/gameobjects.xml", "<Scene/>\n"},
    {"locations/T/P/help.xml", "<Widget/>\n"},
    {"strings/T.str.xml", "<StringTable><String id=\"TASK_LAMP\" text=\"Light the lamp\"/></StringTable>\n"},
    {"locations/T/Hint.xml",
     "<Hint>\n<State name=\"s\" level=\"A\">\n<Object name=\"lamp\"/>\n<Dialog path=\"locations/T/talk.xml\"/>\n"
     "</State>\n</Hint>\n"},
    {"locations/T/talk.xml", "<Dialog><Text id=\"X\"/></Dialog>\n"},
    {"strings/Dialogs/Location_T.str.xml", "<StringTable><String id=\"X\" text=\"Ahoy.\"/></StringTable>\n"},
    {"locations/T/TaskList.xml", "<TaskList>\n<Task text=\"TASK_LAMP\" born=\"b\" die=\"d\"/>\n</TaskList>\n"},
    {"locations/!TaskList/page.obj.xml", "<SceneGraph><Resources/><Group/></SceneGraph>\n"},
};

class LocationNamesTest : public locationtest::LocationFilesTest {
protected:
    void SetUp() override
    {
        LocationFilesTest::SetUp();
        mPrevious = SetContentErrorListener(&Collect);
        gTold.clear();
        tesk::ForgetNamesTold();
    }
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        LocationFilesTest::TearDown();
    }

    // The location with one file changed, read as the game reads it: the structure with the
    // descriptions, then the board with its levels and hints, then the task list.
    void WriteLocation(const std::string& changed, const std::string& text)
    {
        for (const auto& [name, bytes] : kLocation)
            vfstest::WriteFile(Dirs() / name, name == changed ? text : bytes);
        if (kLocation.count(changed) == 0)
            vfstest::WriteFile(Dirs() / changed, text);
        Put("locations/Settings.xml", "<Settings/>\n");
    }
    void ReadLocation(const std::string& changed, const std::string& text)
    {
        ASSERT_NO_FATAL_FAILURE(WriteLocation(changed, text));
        GameStructure structure;
        ASSERT_TRUE(structure.LoadGameStructure(tesk::vfs::Path("./locations/")));
        const LocationDesc* desc = structure.FindLocation("T");
        ASSERT_NE(desc, nullptr);
        LocationLoadProgress progress;
        progress.stop = false;
        LocationBoardPtr board(new LocationBoard(nullptr, desc, progress));
        EXPECT_FALSE(board->Levels().empty()) << "the location is built all the same";
        // What the level's actions raise, as its reader records it.
        tesk::NameUses raised;
        for (const char* id : {"b", "d"})
            raised.Add({&game_names::kTaskEvent, id, "locations/T/A/gameobjects.xml", 2, ""});
        board->TakeLevelNames(raised);
        NewTaskListPtr tasks(new NewTaskList);
        tasks->Load("./locations", "T");
        board->ResolveStoryNames(tasks->NamesRead());
    }

    ContentErrorListener mPrevious = nullptr;
};

TEST_F(LocationNamesTest, TheSmallLocationReadsWithoutAReport)
{
    ReadLocation("", "");
    EXPECT_TRUE(gTold.empty()) << gTold.front();
}

TEST_F(LocationNamesTest, EachMisspeltNameIsToldOnceWithItsFileLineAndName)
{
    const struct {
        const char* file;
        const char* text;
        // What the one report holds: its file and line, then its kind, name and where.
        const char* at;
        const char* told;
    } cases[] = {
        {"locations/GameStructure.xml",
         "<GameStructure>\n<Normal>\n<Parallax path=\"PX_b\"/>\n<Location path=\"T\"/>\n</Normal>\n</GameStructure>\n",
         "GameStructure.xml, line 3: ", "cut-scene \"PX_b\" names nothing (no file pxs/PX_b.xml)"},
        {"locations/T/Location.xml",
         "<Location amb_music=\"m\" parallax=\"PX_c\">\n<Levels>\n<Level path=\"A\"/>\n</Levels>\n</Location>\n",
         "Location.xml, line 1: ", "cut-scene \"PX_c\" names nothing"},
        {"locations/T/Location.xml", "<Location amb_music=\"mm\">\n<Levels>\n<Level path=\"A\"/>\n</Levels>\n</Location>\n",
         "Location.xml, line 1: ", "music \"mm\" names nothing (no file music/mm.ogg)"},
        {"locations/T/Location.xml",
         "<Location>\n<Levels>\n<DefaultSteps>\n<Steps path=\"ss\"/>\n</DefaultSteps>\n<Level path=\"A\"/>\n</Levels>\n"
         "</Location>\n",
         "Location.xml, line 4: ", "sound \"ss\" names nothing (no file ./sounds/ss.ogg or .wav)"},
        {"locations/T/Location.xml",
         "<Location>\n<Levels>\n<Level path=\"A\" ambient_list=\"ll\"/>\n</Levels>\n</Location>\n"
         "<AmbientLists><List id=\"l\">\n<Track path=\"t\"/>\n</List></AmbientLists>\n",
         "Location.xml, line 3: ", "ambient list \"ll\" names nothing among the file's AmbientLists"},
        {"locations/T/Location.xml",
         "<Location>\n<Levels>\n<Level path=\"A\"/>\n</Levels>\n</Location>\n<AmbientLists><List id=\"l\">\n"
         "<Track path=\"tt\"/>\n</List></AmbientLists>\n",
         "Location.xml, line 7: ", "music \"tt\" names nothing (no file music/tt.ogg)"},
        {"locations/T/Location.xml",
         "<Location>\n<Levels>\n<Level path=\"A\"/>\n<Level path=\"P\" popup=\"true\" help_obj=\"hepl\"/>\n</Levels>\n"
         "</Location>\n",
         "Location.xml, line 4: ", "scene \"hepl\" names nothing (no file "},
        {"locations/T/Location.xml", "<Location>\n<Levels>\n<Level path=\"A\"/>\n<Level path=\"B\"/>\n</Levels>\n</Location>\n",
         "Location.xml, line 4: ", "level \"B\" names nothing (no folder with its gameobjects.xml in "},
        // The level the hint state and its object point at misspelt where it is described: the
        // level is not made, and what points at it is not told again.
        {"locations/T/Location.xml", "<Location>\n<Levels>\n<Level path=\"P\"/>\n<Level path=\"AA\"/>\n</Levels>\n</Location>\n",
         "Location.xml, line 4: ", "level \"AA\" names nothing (no folder with its gameobjects.xml in "},
        // A track that leaves the music folder: told at its line, and not again as a name.
        {"locations/T/Location.xml",
         "<Location>\n<Levels>\n<Level path=\"A\"/>\n</Levels>\n</Location>\n<AmbientLists><List id=\"l\">\n"
         "<Track path=\"../t\"/>\n</List></AmbientLists>\n",
         "Location.xml, line 7: ", "sound \"../t\" leaves its folder music; it is left out"},
        // A file stopped by one fault: the names it gives past it, and those pointing into it
        // (a task the level raises), are not told again.
        {"locations/T/Hint.xml",
         "<Hint>\n<State name=\"s\" level=\"A\">\n< Object name=\"x\"/>\n<Object name=\"lmap\"/>\n</State>\n</Hint>\n",
         "Hint.xml, line 3, column 1: ", "a '<' that opens no element"},
        {"locations/T/TaskList.xml",
         "<TaskList>\n<Task text=\"TASK_LAMP\" born=\"b\"/>\n< Task text=\"TASK_LMAP\" die=\"d\"/>\n</TaskList>\n",
         "TaskList.xml, line 3, column 1: ", "a '<' that opens no element"},
        // A state's level misspelt: its objects point into no level and are not told again.
        {"locations/T/Hint.xml", "<Hint>\n<State name=\"s\" level=\"AA\">\n<Object name=\"lamp\"/>\n</State>\n</Hint>\n",
         "Hint.xml, line 2: ", "level \"AA\" names nothing among the levels of the location"},
        {"locations/T/Hint.xml", "<Hint>\n<State name=\"s\" level=\"A\">\n<Object name=\"lmap\"/>\n</State>\n</Hint>\n",
         "Hint.xml, line 3: ", "object \"lmap\" names nothing in the level A"},
        {"locations/T/Hint.xml",
         "<Hint>\n<State name=\"s\" level=\"A\">\n<Object name=\"Z.lamp\"/>\n</State>\n</Hint>\n",
         "Hint.xml, line 3: ", "object \"Z.lamp\" names nothing (no level Z in the location)"},
        {"locations/T/Hint.xml",
         "<Hint>\n<State name=\"s\" level=\"A\">\n<Dialog path=\"locations/T/tlak.xml\"/>\n</State>\n</Hint>\n",
         "Hint.xml, line 3: ", "dialog \"locations/T/tlak.xml\" names nothing (no file "},
        {"locations/T/talk.xml", "<Talk><Text id=\"X\"/></Talk>\n", "Hint.xml, line 4: ",
         "dialog \"locations/T/talk.xml\" names nothing (its file's root element is \"Talk\", not Dialog)"},
        // A hint state's dialog: its texts are looked up in the location's dialog table as the
        // hint file names it.
        {"locations/T/talk.xml", "<Dialog>\n<Text id=\"XX\"/>\n</Dialog>\n", "talk.xml, line 2: ",
         "string id \"XX\" names nothing in the string table "},
        {"locations/T/TaskList.xml", "<TaskList>\n<Task text=\"TASK_LMAP\" born=\"b\" die=\"d\"/>\n</TaskList>\n",
         "TaskList.xml, line 2: ", "string id \"TASK_LMAP\" names nothing in the string table "},
        // A task's id that no level raises, while a level raises one that no task waits for:
        // which of the two is misspelt is not known, and the one report names both.
        {"locations/T/TaskList.xml", "<TaskList>\n<Task text=\"TASK_LAMP\" born=\"bb\" die=\"d\"/>\n</TaskList>\n",
         "gameobjects.xml, line 2: ",
         "task \"b\" names nothing in the location's task list (which waits for \"bb\" at locations/T/TaskList.xml, "
         "line 2, that no level raises)"},
        // Every id the levels raise has its task: a task's id no level raises is told at its line.
        {"locations/T/TaskList.xml",
         "<TaskList>\n<Task text=\"TASK_LAMP\" born=\"b\" die=\"d\"/>\n<Task text=\"TASK_LAMP\" born=\"dd\"/>\n"
         "</TaskList>\n",
         "TaskList.xml, line 3: ", "task id \"dd\" names nothing among the task ids the location's levels raise"},
        // The level raises "d", which no task waits for: told where the level names it.
        {"locations/T/TaskList.xml", "<TaskList>\n<Task text=\"TASK_LAMP\" born=\"b\"/>\n</TaskList>\n",
         "gameobjects.xml, line 2: ", "task \"d\" names nothing in the location's task list"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.told);
        gTold.clear();
        tesk::ForgetNamesTold();
        ReadLocation(row.file, row.text);
        // Each row is checked whatever an earlier one showed.
        EXPECT_EQ(gTold.size(), 1u) << (gTold.empty() ? std::string("nothing told") : gTold[0] + " / " + gTold.back());
        if (gTold.empty())
            continue;
        const std::string& told = gTold[0];
        const size_t at = told.find(row.at);
        EXPECT_NE(at, std::string::npos) << told;
        EXPECT_EQ(told.compare(at + std::string(row.at).size(), std::string(row.told).size(), row.told), 0) << told;
    }
}

// Shown, a help scene that the description named and that was told there is not told again.
TEST_F(LocationNamesTest, AHelpSceneToldWhereItIsNamedIsNotToldAgainWhenShown)
{
    WriteLocation("locations/T/Location.xml",
                  "<Location>\n<Levels>\n<Level path=\"A\"/>\n<Level path=\"P\" popup=\"true\" help_obj=\"hepl\"/>\n"
                  "</Levels>\n</Location>\n");
    LocationDesc desc;
    ASSERT_TRUE(desc.Load(tesk::vfs::Path("./locations/"), "T"));
    ASSERT_EQ(desc.levels.size(), 2u);
    ASSERT_EQ(gTold.size(), 1u);
    boost::intrusive_ptr<HelpWidget> help(new HelpWidget(tesk::vfs::Path(desc.levels[1].help_obj + ".xml"), nullptr));
    EXPECT_EQ(gTold.size(), 1u) << gTold.back();
}

// Played, a cut-scene that the structure named and that was told there is skipped untold.
TEST_F(LocationNamesTest, ACutSceneToldWhereItIsNamedIsNotToldAgainWhenPlayed)
{
    ReadLocation("locations/GameStructure.xml",
                 "<GameStructure>\n<Normal>\n<Parallax path=\"PX_b\"/>\n<Location path=\"T\"/>\n</Normal>\n"
                 "</GameStructure>\n");
    ASSERT_EQ(gTold.size(), 1u);
    boost::intrusive_ptr<ParallaxBoard> scene(new ParallaxBoard("PX_b", false, 0.0f));
    EXPECT_TRUE(scene->IsSkipped());
    EXPECT_EQ(gTold.size(), 1u) << gTold.back();
}

} // namespace

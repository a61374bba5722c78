// A name in a content file that names nothing where it points, played headless on the sample
// with one loose file changed: the author is told once, in the error list and a box, with the
// file, the line and the name, and the game goes on as it would without the thing named.
#include "ProgramRun.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>
#include <string>

namespace {

using programtest::Count;
using programtest::SampleRun;

// The sample's file as the game reads it, from its packages.
std::string SampleFile(const char* path)
{
    std::string text;
    if (sampletest::MountSampleGame()) {
        auto in = tesk::vfs::Open(tesk::vfs::Path(path), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
        if (in && *in)
            text.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
    }
    tesk::vfs::Shutdown();
    return text;
}

// The text with its first `from` replaced; the line it stands on (1-based), 0 when it is not there.
int Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return 0;
    text.replace(at, from.size(), to);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Up to the menu; the Lamp Room started from the console, its find list read and arranged.
const std::string kToTheMenu = std::string(programtest::kTitleAndIntroSkipped) + "9000 close\n";
const std::string kToTheLampRoom = std::string(programtest::kTitleAndIntroSkipped) +
                                   "10000 text Ida\n10100 key 13\n"
                                   "10600 cm cm:app.devmode\n"
                                   "11000 cm cm:location.start 2\n"
                                   "16500 wait Flow: in-game board of lamp_room\n"
                                   "18000 close\n";

TEST(NamesNothingProgramTest, EachKindOfNameThatNamesNothingIsToldOnceWithItsFileLineAndName)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    const std::string manifest = SampleFile("properties/resources.xml");
    const std::string findList = SampleFile("locations/lamp_room/LampRoom/ISpy.xml");
    const std::string properties = SampleFile("properties/properties.xml");
    const std::string location = SampleFile("locations/lamp_room/Location.xml");
    const std::string objects = SampleFile("locations/lamp_room/LampRoom/gameobjects.xml");
    const std::string strings = SampleFile("strings/common.xml");
    const std::string newProfile = SampleFile("guis/profile/new_profile.xml");
    ASSERT_FALSE(location.empty());
    ASSERT_FALSE(objects.empty());
    ASSERT_FALSE(strings.empty());
    ASSERT_FALSE(manifest.empty());
    ASSERT_FALSE(properties.empty());
    ASSERT_FALSE(findList.empty());
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        int line;             // of the fault; 0: the report names no line
        std::string told;     // what the report holds after the file and line
        const std::string* script;
        const char* then;     // the log line of the game going on
    };
    std::string cursor = manifest;
    const int cursorLine = Replace(cursor, "path=\"IMAGE_CURSOR_POINTER\" hotspot=\"4,3\"",
                                   "path=\"IMAGE_CURSOR_NOPE\" hotspot=\"4,3\"");
    std::string object = findList;
    const int objectLine = Replace(object, "<Object name=\"feather\"/>", "<Object name=\"feathers\"/>");
    std::string group = findList;
    const int groupLine = Replace(group, "<Group name=\"ISPY_FEATHER\"", "<Group name=\"ISPY_FEATHERS\"");
    std::string include = properties;
    const int includeLine = Replace(include, "path=\"build.xml\"", "path=\"buildz.xml\"");
    ASSERT_GT(includeLine, 0);
    // The dialog bar's backdrop, told as the window opens, not when a dialog first shows.
    std::string backdrop = properties;
    const int backdropLine = Replace(backdrop, "<DialogNodePath text=\"objs/Dialog/bars\"/>",
                                     "<DialogNodePath text=\"objs/Dialog/bar\"/>");
    ASSERT_GT(backdropLine, 0);
    std::string level = location;
    const int levelLine = Replace(level, "<Level path=\"Clockwork\" popup=\"true\"/>",
                                  "<Level path=\"Clockwork\" popup=\"true\"/>\n    <Level path=\"Attic\"/>") + 1;
    std::string list = location;
    const int listLine = Replace(list, "<Level path=\"Stairs\" ambient_list=\"tower\"/>",
                                 "<Level path=\"Stairs\" ambient_list=\"towers\"/>");
    std::string step = location;
    const int stepLine = Replace(step, "<Steps path=\"step_boards\"/>", "<Steps path=\"step_board\"/>");
    ASSERT_GT(levelLine, 1);
    ASSERT_GT(listLine, 0);
    ASSERT_GT(stepLine, 0);
    std::string sound = objects;
    const int soundLine = Replace(sound, "<Sound path=\"chime\"/>", "<Sound path=\"chimes\"/>");
    ASSERT_GT(soundLine, 0);
    std::string text = strings;
    ASSERT_GT(Replace(text, "<String id=\"MENU_PLAY\"", "<String id=\"MENU_PLAYS\""), 0);
    // The location's string table stopped by an element it cannot hold: its texts after it are
    // not read, and the find list's groups that name them are not told again.
    std::string stopped = SampleFile("strings/lamp_room.str.xml");
    const int stoppedLine = Replace(stopped, "  <String id=\"Stairs\"", "  <Strng id=\"X\"/>\n  <String id=\"Stairs\"");
    ASSERT_GT(stoppedLine, 0);
    const std::string stoppedTold = "lamp_room.str.xml, line " + std::to_string(stoppedLine) +
                                    ", column 3: an element \"Strng\" inside StringTable";
    // Misspelt, the name field is gone and no player can be made: told as the menu opens it.
    std::string font = newProfile;
    const int fontLine = Replace(font, "font=\"FONT_MENU\"", "font=\"FONT_MENUE\"");
    ASSERT_GT(fontLine, 0);
    const Case cases[] = {
        {"cursor", "properties/resources.xml", cursor, cursorLine,
         "cursor image \"IMAGE_CURSOR_NOPE\" names nothing", &kToTheMenu, "Flow: main menu"},
        {"find-list-object", "locations/lamp_room/LampRoom/ISpy.xml", object, objectLine,
         "object \"feathers\" names nothing among the objects of level LampRoom", &kToTheLampRoom,
         "Flow: in-game board of lamp_room"},
        {"find-list-group-text", "locations/lamp_room/LampRoom/ISpy.xml", group, groupLine,
         "find-list group \"ISPY_FEATHERS\" names nothing in the location's string table", &kToTheLampRoom,
         "Flow: in-game board of lamp_room"},
        {"properties-include", "properties/properties.xml", include, includeLine,
         "properties include \"buildz.xml\" names nothing", &kToTheMenu,
         "Flow: main menu"},
        {"properties-backdrop", "properties/properties.xml", backdrop, backdropLine,
         "scene \"objs/Dialog/bar\" names nothing (no file objs/Dialog/bar.xml)", &kToTheMenu, "Flow: main menu"},
        // Played: the level is not told again for the content it lacks.
        {"level", "locations/lamp_room/Location.xml", level, levelLine, "level \"Attic\" names nothing",
         &kToTheLampRoom, "Flow: in-game board of lamp_room"},
        {"ambient-list", "locations/lamp_room/Location.xml", list, listLine,
         "ambient list \"towers\" names nothing among the file's AmbientLists", &kToTheMenu, "Flow: main menu"},
        {"step-sound", "locations/lamp_room/Location.xml", step, stepLine, "sound \"step_board\" names nothing",
         &kToTheMenu, "Flow: main menu"},
        {"object-sound", "locations/lamp_room/LampRoom/gameobjects.xml", sound, soundLine,
         "sound \"chimes\" names nothing", &kToTheLampRoom,
         "Flow: in-game board of lamp_room"},
        // The menu's text names it; the table that lacks it is told.
        {"string-id", "strings/common.xml", text, 0,
         "strings/common.xml: string id \"MENU_PLAY\" names nothing in the string table", &kToTheMenu,
         "Flow: main menu"},
        {"stopped-string-table", "strings/lamp_room.str.xml", stopped, 0, stoppedTold, &kToTheLampRoom,
         "Flow: in-game board of lamp_room"},
        {"new-profile-font", "guis/profile/new_profile.xml", font, fontLine,
         "font \"FONT_MENUE\" names nothing among the resources", &kToTheMenu, "Flow: main menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRun run(programtest::TempRunFolder(std::string("names-") + c.name));
        run.Overlay({{c.file, c.text}});
        EXPECT_TRUE(run.Play(*c.script)) << run.LastLog().substr(0, 20000);
        const std::string errors = run.ErrorList();
        const std::string& log = run.LastLog();
        const std::string file = std::string(c.file).substr(std::string(c.file).rfind('/') + 1);
        const std::string place = c.line > 0 ? file + ", line " + std::to_string(c.line) + ": " : std::string();
        EXPECT_EQ(Count(errors, place + c.told), 1u) << errors;
        EXPECT_EQ(Count(errors, "\n"), 0u) << "one report: " << errors;
        EXPECT_EQ(Count(log, "Message box \""), 1u) << log;
        EXPECT_NE(log.find(c.then), std::string::npos) << log;
    }
}


// The names the levels of a location give, misspelt in one run over the lamp room's files:
// each is told once, at its element's line, when the location is read, before any is met;
// and a level file stopped by one fault gives that report only, none for the names that
// pointed into it.
struct LevelName {
    const char* file;
    const char* from;
    const char* to;
    const char* told;  // what the report holds after "<file>, line L: "
};

const LevelName kLevelNames[] = {
    {"Stairs", "<Jump level_name=\"WatchRoom\"", "<Jump level_name=\"WatchRom\"",
     "level \"WatchRom\" names nothing among the levels of the location"},
    {"Stairs", "<Link obj_name=\"lamp_window\"/>", "<Link obj_name=\"lamp_windw\"/>",
     "object \"lamp_windw\" names nothing among the objects of level Stairs"},
    {"Stairs", "<SetDone obj_name=\"door_dark\"/>", "<SetDone obj_name=\"door_drak\"/>",
     "object \"door_drak\" names nothing among the objects of level Stairs"},
    {"Stairs", "<SetHintState name=\"climb\"/>", "<SetHintState name=\"climbb\"/>",
     "hint state \"climbb\" names nothing among the location's hints"},
    {"Stairs", "<TaskList id=\"stair_lit\"/>", "<TaskList id=\"stair_lt\"/>",
     "task \"stair_lt\" names nothing in the location's task list"},
    {"Stairs", "<Object name=\"BeltPack.matches\">", "<Object name=\"BeltPack.matchs\">",
     "belt item \"matchs\" names nothing among the belt's items of the location lamp_room"},
    {"Stairs", "<Done><BeltPackItem id=\"matches\"/>", "<Done><BeltPackItem id=\"matchez\"/>",
     "belt item \"matchez\" names nothing among the belt's items of the location lamp_room"},
    {"Stairs", "<SetState obj_name=\"dark_window\" state_name=\"gone\"/>",
     "<SetState obj_name=\"dark_window\" state_name=\"gon\"/>",
     "state \"gon\" names nothing among the states of the object Stairs.dark_window"},
    {"Stairs", "<SetState obj_name=\"dark_rail\" state_name=\"gone\"/>",
     "<SetState obj_name=\"dark_ral\" state_name=\"gone\"/>",
     "object \"dark_ral\" names nothing among the objects of level Stairs"},
    {"WatchRoom", "<JumpPopup level_name=\"Clockwork\" do=\"open\"/>", "<JumpPopup level_name=\"Clockwrk\" do=\"open\"/>",
     "level \"Clockwrk\" names nothing among the levels of the location"},
    {"LampRoom/ISpy.xml", "<BackToLevel LevelName=\"WatchRoom\"/>", "<BackToLevel LevelName=\"WatchRum\"/>",
     "level \"WatchRum\" names nothing among the levels of the location"},
    {"Stairs", "<SetDiaryState page_name=\"tower\"/>", "<SetDiaryState page_name=\"towr\"/>",
     "diary page \"towr\" names nothing among the diary's pages"},
    {"Stairs", "<MouseUp><Dialog path=\"door_dark.xml\"/></MouseUp>", "<MouseUp><Dialog path=\"door_drak.xml\"/></MouseUp>",
     "dialog \"door_drak.xml\" names nothing in locations/lamp_room/Stairs/Dialogs/"},
    // The belt's and the diary's files are read with every location and looked up with it.
    {"!BeltPack/BeltPack.xml", "back_obj=\"belt_back\"", "back_obj=\"belt_bak\"",
     "scene \"belt_bak\" names nothing (no file of that name and .xml in locations/!BeltPack)"},
    {"!BeltPack/BeltPack.xml", "location=\"lamp_room\" die1by1", "location=\"lamp_rom\" die1by1",
     "location \"lamp_rom\" names nothing among the locations of the game"},
    {"!Diary/Diary.xml", "<Activate><Animation id=\"DiaryLit\"", "<Activate><Animation id=\"DiaryLt\"",
     "animation \"DiaryLt\" names nothing (no animated node of that name in the scene "},
};

// The level's file that a row changes, as the game names it.
std::string LevelFile(const LevelName& row)
{
    const std::string file = row.file;
    if (file[0] == '!')
        return "locations/" + file;
    return "locations/lamp_room/" + (file.find('/') == std::string::npos ? file + "/gameobjects.xml" : file);
}

struct ShoreName {
    const char* file;
    const char* from;
    const char* to;
    const char* told;
};

const ShoreName kShoreNames[] = {
    {"locations/shore/Shore/gameobjects.xml", "id=\"ANSWER_JOURNAL\" enable", "id=\"ANSWER_JURNAL\" enable",
     "choice list \"ANSWER_JURNAL\" names nothing (no Line of that id in "},
    {"locations/shore/Map/gameobjects.xml", "<SetHideGUIButton id=\"help\"", "<SetHideGUIButton id=\"hepl\"",
     "widget \"hepl\" names nothing among the buttons of "},
    // The answer the cottage's route waits for: a string id without a table of its own is a
    // text of the location's table.
    {"locations/shore/Shore/gameobjects.xml", "<DialogPoint text_id=\"ANSWER_LAMP\">",
     "<DialogPoint text_id=\"ANSWER_LAMX\">", "string id \"ANSWER_LAMX\" names nothing in the string table "},
    // A task's text, looked up where the in-game board reads the task list.
    {"locations/shore/TaskList.xml", "text=\"TASK_BOATHOUSE\"", "text=\"TASK_BOATHOUS\"",
     "string id \"TASK_BOATHOUS\" names nothing in the string table "},
    // A belt item's tooltip, in the table of the item's own location, and its animation file.
    {"locations/!BeltPack/BeltPack.xml", "tooltip=\"BP_WICK\"", "tooltip=\"BP_WIK\"",
     "string id \"BP_WIK\" names nothing in the string table "},
    {"locations/!BeltPack/BeltPack.xml", "path=\"oil_can.xml\"", "path=\"oil_cn.xml\"",
     "file \"oil_cn.xml\" names nothing (no file locations/!BeltPack/oil_cn.xml)"},
    // An animation's picture and a popup's scene, told as the location is read.
    {"locations/shore/Boathouse/gameobjects.xml", "<Anima path=\"daylight\"", "<Anima path=\"dayligt\"",
     "image file \"dayligt\" names nothing (no file locations/shore/Boathouse/dayligt, nor with "},
    {"locations/shore/Lock/gameobjects.xml", "<SGxObject path=\"ring1\"", "<SGxObject path=\"rnig1\"",
     "file \"rnig1\" names nothing "},
    // An object of no type is not made: the state a reaction gives it is not told again.
    {"locations/shore/Shore/gameobjects.xml", "name=\"anchor_marks\" type=\"ClickObj\"",
     "name=\"anchor_marks\" type=\"ClikObj\"", "object type \"ClikObj\" names nothing among the object types "},
    // A dialog's text, looked up in the location's dialog table when a level names the dialog,
    // not when it plays.
    {"locations/shore/Cottage/Dialogs/hatch_shut.xml", "<Text id=\"HATCH_SHUT\"", "<Text id=\"HATCH_SHT\"",
     "string id \"HATCH_SHT\" names nothing in the string table "},
    // A page's scene of the diary, told when the diary is read, not when the page is shown.
    {"locations/!Diary/Diary.xml", "obj_path=\"pages/tower.obj\"", "obj_path=\"pages/towr.obj\"",
     "scene \"pages/towr.obj\" names nothing (no file locations/!Diary/pages/towr.obj.xml)"},
};

// A file of the lamp room's story stopped by one fault, where the levels name what it holds:
// a hint state, a task, a diary page, a popup.
struct StoryFault {
    const char* file;
    const char* from;  // the start tag given a space after its "<"
};

const StoryFault kStoryFaults[] = {
    {"locations/lamp_room/Hint.xml", "<State name=\"lamps\""},
    {"locations/lamp_room/TaskList.xml", "<Task text=\"TASK_STAIR_LAMPS\""},
    {"locations/!Diary/Diary.xml", "<Page name=\"tower\""},
    {"locations/lamp_room/Location.xml", "<Level path=\"Clockwork\""},
};

// The Shore from the console, its levels read and its board up.
const std::string kToTheShore = std::string(programtest::kTitleAndIntroSkipped) +
                                "10000 text Ida\n10100 key 13\n"
                                "10600 cm cm:app.devmode\n"
                                "11000 cm cm:location.start 1\n"
                                "16500 wait Flow: in-game board of shore\n"
                                "18000 close\n";

class LevelNamesProgramTest : public programtest::PlayedRunsTest<LevelNamesProgramTest> {
public:
    static constexpr const char* kRunFolder = "tesk-level-names";
    static void AddRuns(programtest::RunSet& runs)
    {
        std::map<std::string, std::string> files;
        for (const LevelName& row : kLevelNames) {
            const std::string path = LevelFile(row);
            if (files.count(path) == 0)
                files[path] = SampleFile(path.c_str());
            sLines.push_back(Replace(files[path], row.from, row.to));
        }
        runs.Add("misspelt", {kToTheLampRoom}, [files](SampleRun& run) { run.Overlay(files); });
        // The Shore's levels name choices of a dialog and buttons of the in-game display.
        std::map<std::string, std::string> shore;
        for (const ShoreName& row : kShoreNames) {
            if (shore.count(row.file) == 0)
                shore[row.file] = SampleFile(row.file);
            sShoreLines.push_back(Replace(shore[row.file], row.from, row.to));
        }
        runs.Add("shore", {kToTheShore}, [shore](SampleRun& run) { run.Overlay(shore); });
        // The location's story files and the diary, each stopped by a space after a start tag's
        // "<": each is told once, and the names the levels give into it are not told again.
        std::map<std::string, std::string> story;
        for (const StoryFault& row : kStoryFaults) {
            std::string& text = story[row.file];
            text = SampleFile(row.file);
            sStoryLines.push_back(Replace(text, row.from, "< " + std::string(row.from).substr(1)));
        }
        runs.Add("stopped-story", {kToTheLampRoom}, [story](SampleRun& run) { run.Overlay(story); });
        // A space after the start tag's "<": the file stops there, and the find list that
        // points into it is not told again.
        std::string broken = SampleFile("locations/lamp_room/LampRoom/gameobjects.xml");
        sBrokenLine = Replace(broken, "<GameObject ", "< GameObject ");
        runs.Add("stopped", {kToTheLampRoom}, [broken](SampleRun& run) {
            run.Overlay({{"locations/lamp_room/LampRoom/gameobjects.xml", broken}});
        });
    }

    static inline std::vector<int> sLines;
    static inline std::vector<int> sShoreLines;
    static inline std::vector<int> sStoryLines;
    static inline int sBrokenLine = 0;
};

TEST_F(LevelNamesProgramTest, EachNameALevelGivesIsToldOnceWhenTheLocationIsRead)
{
    const SampleRun& run = Played("misspelt");
    const std::string errors = run.ErrorList();
    const std::string& log = run.LastLog();
    ASSERT_EQ(sLines.size(), std::size(kLevelNames));
    for (size_t i = 0; i < sLines.size(); ++i) {
        const LevelName& row = kLevelNames[i];
        SCOPED_TRACE(row.to);
        ASSERT_GT(sLines[i], 0) << "the sample no longer holds " << row.from;
        const std::string file = LevelFile(row);
        EXPECT_EQ(Count(errors, file + ", line " + std::to_string(sLines[i]) + ": " + row.told), 1u) << errors;
    }
    // Nothing else: the rest of the location's names name what they should.
    EXPECT_EQ(Count(errors, "\n"), std::size(kLevelNames) - 1) << errors;
    // Told while the location was read, and the play went on.
    EXPECT_NE(log.find("Flow: in-game board of lamp_room"), std::string::npos) << log;
}

TEST_F(LevelNamesProgramTest, AChoiceOfADialogAndAButtonOfTheDisplayAreLookedUpToo)
{
    const SampleRun& run = Played("shore");
    const std::string errors = run.ErrorList();
    ASSERT_EQ(sShoreLines.size(), std::size(kShoreNames));
    for (size_t i = 0; i < sShoreLines.size(); ++i) {
        const ShoreName& row = kShoreNames[i];
        SCOPED_TRACE(row.to);
        ASSERT_GT(sShoreLines[i], 0) << "the sample no longer holds " << row.from;
        EXPECT_EQ(Count(errors, std::string(row.file) + ", line " + std::to_string(sShoreLines[i]) + ": " + row.told),
                  1u)
            << errors;
    }
    EXPECT_EQ(Count(errors, "\n"), std::size(kShoreNames) - 1) << errors;
    EXPECT_NE(run.LastLog().find("Flow: in-game board of shore"), std::string::npos) << run.LastLog();
}

TEST_F(LevelNamesProgramTest, EachStoryFileStoppedByOneFaultGivesOneReport)
{
    const SampleRun& run = Played("stopped-story");
    const std::string errors = run.ErrorList();
    ASSERT_EQ(sStoryLines.size(), std::size(kStoryFaults));
    for (size_t i = 0; i < sStoryLines.size(); ++i) {
        SCOPED_TRACE(kStoryFaults[i].file);
        ASSERT_GT(sStoryLines[i], 0) << "the sample no longer holds " << kStoryFaults[i].from;
        EXPECT_EQ(Count(errors, std::string(kStoryFaults[i].file) + ", line " + std::to_string(sStoryLines[i]) + ", "), 1u)
            << errors;
    }
    EXPECT_EQ(Count(errors, "\n"), std::size(kStoryFaults) - 1) << "one report a file: " << errors;
    EXPECT_NE(run.LastLog().find("Flow: in-game board of lamp_room"), std::string::npos) << run.LastLog();
}

TEST_F(LevelNamesProgramTest, ALevelFileStoppedByOneFaultGivesOneReport)
{
    const SampleRun& run = Played("stopped");
    const std::string errors = run.ErrorList();
    ASSERT_GT(sBrokenLine, 0);
    EXPECT_NE(errors.find("gameobjects.xml, line " + std::to_string(sBrokenLine)), std::string::npos) << errors;
    EXPECT_EQ(Count(errors, "\n"), 0u) << "one report: " << errors;
    EXPECT_NE(run.LastLog().find("Flow: in-game board of lamp_room"), std::string::npos) << run.LastLog();
}

}  // namespace

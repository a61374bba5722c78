// Values the game compares with fixed words (a button id a screen handles, a command, a state, a
// flag), each misspelt by a letter: told once when its file is read, with the file, the line and
// the word, and the words it may be; the reader goes on as it would with any other word. One row
// per set of words; a row fails when its reader takes the value as a text again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Events/ContentError.h"
#include "Events/ContentXml.h"
#include "Events/GameEvents.h"
#include "Game/Diary/Diary.h"
#include "GameApp.h"
#include "GameObjects/CISpyObj.h"
#include "GameObjects/Drag_Obj.h"
#include "GameObjects/JigsawPuzzleInfo.h"
#include "GAME/Level_Board.h"
#include "GameObjects/ReactionBlock.h"
#include "Gui/CommonButtons.h"
#include "Gui/GuiMenu.h"
#include "Gui/MainScreen.h"
#include "InGame/Gui_Board.h"
#include "Misc/AnimaInfo.h"
#include "SampleProgram.h"
#include "Settings/GameStructure.h"
#include "Settings/LocationDesc.h"
#include "Source/Gui/GuiTestSupport.h"
#include "_ovek/SampleGameSupport.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/EngineNames.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/ContentNames.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/misc/KbdBinds.h"

namespace {

// Shared by both fixtures and the last test: Collect is installed as the content error listener
// and appends each message here. It is never emptied by the listener, so each reading has to start
// with a clear.
std::vector<std::string> gTold;
void Collect(const char* text) { gTold.emplace_back(text); }

// The 1-based line of the text's offset.
int LineAt(const std::string& text, size_t offset)
{
    // Counts the line ends before the offset, so a line end standing at the offset itself is left
    // out. For "a\nb", offset 0 gives 1 and offset 2 gives 1 + 1 = 2.
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// The text of a file of the sample game as the game reads it.
std::string SampleFile(const std::string& name)
{
    // A file that does not open gives an empty string instead of a failure here; Build then fails
    // to find its `from` text and reports the file's name.
    std::shared_ptr<std::istream> stream = tesk::vfs::Open(tesk::vfs::Path(name.c_str()), 0x14);
    return stream ? std::string(std::istreambuf_iterator<char>(*stream), {}) : std::string();
}

// The sample's packages under a folder of the test's own, whose loose files override them.
class ContentWordsSampleTest : public ::testing::Test {
protected:
    // A skip or a failed assertion leaves this function early, yet TearDown still runs, so the
    // members keep values it can work with: an empty mFolder and a null mManager.
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_GT(Ovek::Gui::Res::Kind(), 0);
        // mkdtemp replaces the six X's in place, so the pattern is a writable string and holds the
        // real folder name afterwards.
        std::string pattern = (vfstest::fs::temp_directory_path() / "content-words-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists, because TearDown deletes whatever mFolder names.
        mFolder = pattern;
        // The packages are only linked, and remove_all deletes the link without following it. The
        // loose files are copied instead, since Build writes and removes files among them.
        vfstest::fs::create_directory_symlink(sampletest::kGameFolder / "_datapaks", mFolder / "_datapaks");
        vfstest::fs::create_directories(mFolder / "_datadirs");
        // The sample's loose files (music, strings) beside the changed one.
        vfstest::fs::copy(sampletest::kGameFolder / "_datadirs", mFolder / "_datadirs",
                          vfstest::fs::copy_options::recursive);
        mPrevious = SetContentErrorListener(&Collect);
    }
    // The manager is made after the content has started, so it goes before the program stops;
    // Build keeps the same order.
    void TearDown() override
    {
        SetContentErrorListener(mPrevious);
        mManager.reset();
        program.Stop();
        if (!mFolder.empty())
            vfstest::fs::remove_all(mFolder);
    }

    // Starts the content with the sample's file `name` changed (its first `from` made `to`)
    // and its resources loaded; gives what was told while building, and the line of the change.
    std::vector<std::string> Build(const std::string& name, const std::string& from, const std::string& to,
                                   const std::function<void()>& build, int* line = nullptr)
    {
        // Ends what the previous call left running: the content and manager of a row stay alive
        // after Build returns.
        mManager.reset();
        program.Stop();
        // This first start serves only to read the file as the game sees it, wherever it is
        // stored. The changed copy is written next, and a second start then picks it up.
        EXPECT_TRUE(program.StartContent(mFolder));
        std::string text = SampleFile(name);
        // Only the first match is changed, so `from` has to be long enough to hit the intended
        // element. The alignment row therefore includes id="cont_close" before rel="CB".
        const size_t at = text.find(from);
        // Not an ASSERT, which cannot be used in a function that returns a value. After a miss the
        // text is written back unchanged and `line` keeps the caller's value.
        EXPECT_NE(at, std::string::npos) << name << ": " << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
            // This is the line where `from` begins, so `from` must start on the line that the
            // reader reports.
            if (line != nullptr)
                *line = LineAt(text, at);
        }
        vfstest::WriteFile(mFolder / "_datadirs" / name, text);
        program.Stop();
        EXPECT_TRUE(program.StartContent(mFolder));
        mManager = std::make_unique<Fendle::ResourceManager>();
        sampletest::LoadSampleGroups(*mManager);
        // Starting the program and loading the groups may tell things too; only what `build`
        // causes is to be counted.
        gTold.clear();
        // A word is told once per file, so without this a word already told would stay silent when
        // `build` meets it again.
        tesk::ForgetNamesTold();
        build();
        // Keeps the change from reaching the next row, which may change another word of the same
        // file, as the two rows for options.xml do.
        vfstest::fs::remove(mFolder / "_datadirs" / name);
        return gTold;
    }

    sampletest::ScopedSampleProgram program;
    // A pointer, so that each Build can drop the manager and make a new one around the restart of
    // the content.
    std::unique_ptr<Fendle::ResourceManager> mManager;
    vfstest::fs::path mFolder;
    ContentErrorListener mPrevious = nullptr;
    // Handed as the owner to the options menu and the common button that the rows create.
    guitest::Recorder owner;
};

// One misspelling: `from` becomes `to` in `file`, `build` runs the code that reads it, and `told`
// is the rest of the expected message. The line is not written down here but computed by Build.
struct SampleRow {
    const char* file;
    const char* from;
    const char* to;
    std::function<void()> build;
    const char* told;  // after "<file>, line <L>: "
};

// Goes through the rows twice: first with the misspelling, expecting exactly one message, then
// with the file's text unchanged, expecting none. The second pass shows that the message came from
// the change alone.
TEST_F(ContentWordsSampleTest, EachWordOfTheSampleMisspeltIsToldOnceWithItsFileLineAndWords)
{
    // Constructing the screen is what reads its file; the pointer releases it as soon as the
    // function ends.
    const auto mainMenu = [] { boost::intrusive_ptr<MainScreen> screen(new MainScreen()); };
    const auto options = [this] { boost::intrusive_ptr<GuiMenu> menu(new GuiMenu(&owner)); };
    const auto hud = [] { boost::intrusive_ptr<Gui_Board> board(new Gui_Board(nullptr, "shore", 0, nullptr)); };
    const auto diary = [] { boost::intrusive_ptr<Diary> book(new Diary(nullptr, nullptr)); };
    const auto structure = [] {
        GameStructure read;
        read.Load(tesk::vfs::Path(GameStructure::kRoot));
    };
    // Asks for the popup's close button only, yet one of its rows misspells the alignment of
    // cont_close: the words of the other buttons in the file are checked as well.
    const auto popupClose = [this] { CreateCommonButton(Level_Board::kPopupCloseId, &owner, {0, 0, 1024, 768}); };
    // Loads the scene, while the row changes an animation file in its anims folder; the message
    // must name that animation file and not intro.xml.
    const auto intro = [] { LoadSceneTelling(tesk::vfs::Path("pxs/intro/intro.xml"), "cut-scene"); };
    const auto lampRoom = [] {
        LocationDesc desc;
        desc.Load(tesk::vfs::Path("locations"), "lamp_room");
    };
    // The word lists are compared literally, order included, so adding or moving a word in a
    // reader's set means changing the text here too. A list may end in a description instead of a
    // word, such as "a page number" for the diary commands.
    const SampleRow rows[] = {
        {"mainmenu/mainmenu.xml", "id=\"Options\"", "id=\"Optons\"", mainMenu,
         "button id \"Optons\" is none of: Play, ExtraPlay, ExtraPlayDisabled, StrategyGuide, StrategyGuide_URL, "
         "Options, NotYou, Videos, Exit, PlayerName"},
        {"guis/game_gui/game_gui.xml", "id=\"diary\"", "id=\"diarry\"", hud,
         "button id \"diarry\" is none of: menu, help, hint, skip_puzzle, photo, diary, photo_album, task_list, "
         "flash_light, sg"},
        {"guis/game_gui/game_gui.xml", "type=\"diary\"", "type=\"dairy\"", hud,
         "button type \"dairy\" is none of: photo, flash_light, diary, filling_button"},
        {"guis/options/options.xml", "id=\"check_box_FS\"", "id=\"check_box_F\"", options,
         "button id \"check_box_F\" is none of: slider_m, slider_s, check_box_FS, check_box_WSC, check_box_CC, "
         "difficulty, credits, back"},
        {"guis/options/options.xml", "type=\"check_box\"", "type=\"check_bx\"", options,
         "button type \"check_bx\" is none of: check_box, radio_box, slider, filling_button"},
        {"locations/!Diary/Diary.xml", "command=\"Tasks\"", "command=\"Taks\"", diary,
         "diary command \"Taks\" is none of: Next, Prev, Close, End, Begin, Switch, Diary, Story, Tasks, PhotoAlbum, "
         "a page number"},
        {"images/gui/boxes/boxes.xml", "id=\"POPUP\"", "id=\"POPUPS\"", structure,
         "box id \"POPUPS\" is none of: GUI, DIALOG, POPUP, CONTAINER, DIALOG_CHOICE"},
        {"images/gui/boxes/boxes.xml", "draw_from=\"edge\"", "draw_from=\"egde\"", structure,
         "box draw from \"egde\" is none of: edge"},
        {"guis/common_buttons/common_buttons.xml", "id=\"popup_close\"", "id=\"popup_clse\"", popupClose,
         "button id \"popup_clse\" is none of: cont_close, sg_close, popup_close"},
        {"guis/common_buttons/common_buttons.xml", "id=\"cont_close\" rel=\"CB\"", "id=\"cont_close\" rel=\"BC\"", popupClose,
         "button alignment \"BC\" is none of: LT, RT, LB, RB, LC, RC, CT, CB, CC"},
        {"pxs/intro/anims/boat_sail.xml", "slot=\"Position\"", "slot=\"Positon\"", intro,
         "animation slot \"Positon\" names nothing in the scene it drives"},
        {"locations/lamp_room/Location.xml", "popup=\"true\"", "popup=\"ture\"", lampRoom,
         "flag \"ture\" is none of: true, false"},
    };
    for (const SampleRow& row : rows) {
        SCOPED_TRACE(row.to);
        // Stays 0 if the text to change is not found.
        int line = 0;
        const std::vector<std::string> told = Build(row.file, row.from, row.to, row.build, &line);
        // An ASSERT, because told[0] does not exist when nothing was told. It ends the whole test,
        // so later rows do not run after a failure here.
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? std::string("nothing told") : told[0] + " / " + told.back());
        // The whole message must match, including the line that Build worked out from the changed
        // text.
        EXPECT_EQ(told[0], std::string(row.file) + ", line " + std::to_string(line) + ": " + row.told);
    }
    // The sample's own files tell nothing.
    for (const SampleRow& row : rows)
        EXPECT_EQ(Build(row.file, "<", "<", row.build), std::vector<std::string>()) << row.file;
}

// Small files read by their own readers.
class ContentWordsTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        vfstest::fs::create_directories(Dirs());
        mPrevious = SetContentErrorListener(&Collect);
        Ovek::DefineEngineNames();
    }
    void TearDown() override
    {
        // The command row sets a table that would otherwise stay in force for later tests.
        tesk::SetBindingCommands(nullptr);
        SetContentErrorListener(mPrevious);
        VfsTest::TearDown();
    }

    ContentErrorListener mPrevious = nullptr;
};

// The root element of the text, read as a level's objects file "hall/gameobjects.xml".
void ReadRoot(const std::string& xml, const std::function<void(VFS::IOArchive&)>& read)
{
    // The parsed text is entered at its root element, so `read` can take that element's attributes
    // or children directly. A failed assertion returns from this function only; the row then fails
    // on its message count.
    std::istringstream stream(xml);
    // The path is given with a backslash, while the rows expect "hall/gameobjects.xml" in the
    // message.
    VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
    ASSERT_FALSE(ar.HasError()) << ar.ErrorText();
    ASSERT_TRUE(ar.enterNextSection());
    read(ar);
    ar.leaveSection();
}

// An action of a reaction block.
std::function<void()> Action(const std::string& element)
{
    return [element] {
        ReadRoot("<Block>\n" + element + "\n</Block>", [](VFS::IOArchive& ar) {
            GameEvents events;
            events.LoadActions(ar, ActionContext{"hall.door", "hall", "locations\\shore\\hall\\"});
        });
    };
}

// A child of a reaction block (a sound, a particle state).
std::function<void()> BlockChild(const std::string& element)
{
    return [element] {
        ReadRoot("<MouseUp>\n" + element + "\n</MouseUp>", [](VFS::IOArchive& ar) {
            ReactionBlock block;
            block.LoadChild(ar, ActionContext{"hall.door", "hall", "locations\\shore\\hall\\"});
        });
    };
}

// An object of the level, its names looked up as the level looks them up.
std::function<void()> Object(const std::string& element, GameObjectPtr object)
{
    return [element, object] {
        tesk::NameUses names;
        {
            tesk::CollectNames collect(names);
            ReadRoot(element, [&](VFS::IOArchive& ar) { object->LoadAttributes(ar, nullptr); });
        }
        tesk::GlobalNames().Resolve(names);
    };
}

struct Row {
    // Written before `read` runs, for readers whose element refers to a file: the sound row
    // provides sounds/click.ogg, and the manifest row provides m.xml and an empty lamp.png.
    std::vector<std::pair<std::string, std::string>> files;
    std::function<void()> read;
    // The beginning of the expected message, here with the file and line written out.
    const char* told;
};

TEST_F(ContentWordsTest, EachWordMisspeltIsToldOnceWithItsFileLineAndWords)
{
    const Row rows[] = {
        {{}, Action("<JumpPopup level_name=\"Map\" do=\"opne\"/>"),
         "hall/gameobjects.xml, line 2: popup action \"opne\" is none of: open, close"},
        {{}, Action("<BeltPackItem id=\"key\" do=\"bron\"/>"),
         "hall/gameobjects.xml, line 2: belt action \"bron\" is none of: born, die, born_no_performance, animation"},
        {{}, Action("<Jump level_name=\"Map\" effect_modify_type=\"ModifB\"/>"),
         "hall/gameobjects.xml, line 2: jump effect modify type \"ModifB\" is none of: ModifyB, ModifyC"},
        {{}, Action("<Jump level_name=\"Map\" screen_with_add=\"screen_with_ad\"/>"),
         "hall/gameobjects.xml, line 2: jump effect \"screen_with_ad\" is none of: screen_with_add"},
        {{}, Action("<SetVisualMode name=\"Orb\" command=\"animaton\"/>"),
         "hall/gameobjects.xml, line 2: visual mode command \"animaton\" is none of: animation, group_show, "
         "group_hide, change_image"},
        {{}, Action("<SetOrbMode name=\"Orb\" flashlight_state=\"turn_onn\"/>"),
         "hall/gameobjects.xml, line 2: flashlight state \"turn_onn\" is none of: turn_on, turn_off"},
        {{}, BlockChild("<Animation id=\"door\" state=\"paly\"/>"),
         "hall/gameobjects.xml, line 2: animation state \"paly\" is none of: play, stop"},
        {{}, BlockChild("<PSys state=\"stpo\"/>"),
         "hall/gameobjects.xml, line 2: particle state \"stpo\" is none of: play, stop"},
        {{{"sounds/click.ogg", "OggS"}}, BlockChild("<Sound path=\"click\" state=\"sotp\"/>"),
         "hall/gameobjects.xml, line 2: sound state \"sotp\" is none of: play, stop"},
        {{},
         [] {
             ReadRoot("<Anima path=\"lamp\"\n blend=\"ad\"/>", [](VFS::IOArchive& ar) {
                 AnimaInfo info;
                 info.Load(ar, "locations\\shore\\hall\\");
             });
         },
         "hall/gameobjects.xml, line 1: blend \"ad\" is none of: add, mul"},
        {{},
         [] {
             ReadRoot("<Anima path=\"lamp\" fps=\"10\" animation=\"LOOPD\"/>", [](VFS::IOArchive& ar) {
                 AnimaInfo info;
                 info.Load(ar, "locations\\shore\\hall\\");
             });
         },
         "hall/gameobjects.xml, line 1: animation mode \"LOOPD\" is none of: ONCE, LOOPED, PINGPONG"},
        {{},
         [] {
             ReadRoot("<Anima path=\"lamp\" rot_type=\"sine\"/>", [](VFS::IOArchive& ar) {
                 AnimaInfo info;
                 info.Load(ar, "locations\\shore\\hall\\");
             });
         },
         "hall/gameobjects.xml, line 1: rotation type \"sine\" is none of: NONE, CYCLE, BOUNCE, SIN"},
        {{},
         [] {
             ReadRoot("<JigsawPuzzleMode type=\"rotaton\" delta=\"18\" speed=\"300\" auto_solve_obj_pos=\"1 2 3\" "
                      "rect=\"0 0 10 10\"/>",
                      [](VFS::IOArchive& ar) {
                          JigsawPuzzleInfo info;
                          info.Load(ar, "hall");
                      });
         },
         "hall/gameobjects.xml, line 1: puzzle type \"rotaton\" is none of: rotation"},
        {{}, Object("<GameObject name=\"rope\" state_control=\"true\" drag_type=\"linear_dag\"/>", new Drag_Obj()),
         "hall/gameobjects.xml, line 1: drag type \"linear_dag\" is none of: radius_drag, "
         "radius_drag_from_last_point, linear_drag"},
        // An object's cursor is a cursor's name, looked up among the cursors.
        {{},
         [] {
             Fendle::ResourceManager manager;  // declares no cursor
             // The trailing call runs the reading at once, while the manager above is still alive.
             Object("<GameObject name=\"cup\" cursor_id=\"CURSOR_HANDD\"/>", new CISpyObj())();
         },
         "hall/gameobjects.xml, line 1: cursor \"CURSOR_HANDD\" names nothing among the cursors"},
        {{{"m.xml", "<ResourceManifest>\n<Resources id=\"Art\">\n<Image id=\"IMAGE_LAMP\" path=\"lamp\" "
                    "blend=\"mull\"/>\n</Resources>\n</ResourceManifest>\n"},
          {"lamp.png", ""}},
         [] {
             Fendle::ResourceManager manager;
             Fendle::ResourceManager::ParseContext parse;
             manager.LoadManifest(tesk::vfs::Path("m.xml"), parse);
         },
         "m.xml, line 3: draw mode \"mull\" is none of: add, addinvsrc, mul, mulinvsrc, mulinvdst"},
        {{},
         [] {
             // Not passed to LoadKeyBindings, which gets only the archive; it just has to live
             // until the bindings are read.
             tesk::KbdBinds registry;
             // Gives the commands that a binding may name. They stay set for the next row too,
             // until TearDown clears them.
             tesk::SetBindingCommands(&GameApp::kConsoleCommands);
             std::istringstream stream("<Bindings>\n<Bind key=\"F11\" cmd=\"cm:app.fulscreen\"/>\n</Bindings>");
             VFS::LoaderXml ar(stream, tesk::vfs::Path("properties.xml"));
             ASSERT_TRUE(ar.enterSection("Bindings"));
             tesk::LoadKeyBindings(ar);
         },
         "properties.xml, line 2: command \"cm:app.fulscreen\" is none of: cm:level.next"},
        {{},
         [] {
             tesk::KbdBinds registry;
             // Here the key is misspelt and the command is spelt right, so that only one message
             // comes out.
             std::istringstream stream("<Bindings>\n<Bind key=\"ALT ENTR\" cmd=\"cm:app.fullscreen\"/>\n</Bindings>");
             VFS::LoaderXml ar(stream, tesk::vfs::Path("properties.xml"));
             ASSERT_TRUE(ar.enterSection("Bindings"));
             tesk::LoadKeyBindings(ar);
         },
         "properties.xml, line 2: key \"ALT ENTR\" is none of: a key's name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.told);
        for (const auto& [name, text] : row.files)
            vfstest::WriteFile(Dirs() / name, text);
        // The file system is set up anew after the row's files are written, so that the mounted
        // folder includes them.
        tesk::vfs::Shutdown();
        tesk::vfs::Init();
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        gTold.clear();
        // Nearly all rows are read as the same hall/gameobjects.xml, so what earlier rows told is
        // forgotten before each one.
        tesk::ForgetNamesTold();
        row.read();
        ASSERT_EQ(gTold.size(), 1u) << (gTold.empty() ? std::string("nothing told") : gTold[0] + " / " + gTold.back());
        // rfind with position 0 tests whether the message starts with the row's text. The command
        // row relies on this, as it gives only the first command of the list.
        EXPECT_EQ(gTold[0].rfind(row.told, 0), 0u) << gTold[0];
    }
}

// The words themselves: one outside them told once per file and word, an absent (empty) one not.
TEST(Words, AWordOutsideTheSetIsToldOncePerFileAndWord)
{
    // The set is one text with its words parted by commas; kAnyCase makes the comparison ignore
    // case.
    static constexpr tesk::Words kDoors{"door", "open, shut", tesk::Words::kAnyCase};
    // Checked at compile time: only a whole word counts, so neither the beginning "ope" nor the
    // full list "open, shut" is in the set.
    static_assert(kDoors.Has("open") && kDoors.Has("SHUT") && !kDoors.Has("ope") && !kDoors.Has("open, shut"));
    gTold.clear();
    tesk::ForgetNamesTold();
    const ContentErrorListener previous = SetContentErrorListener(&Collect);
    // An empty word stands for an absent attribute and passes without a message.
    EXPECT_TRUE(tesk::CheckWord(kDoors, "", "a.xml", 3));
    EXPECT_TRUE(tesk::CheckWord(kDoors, "Open", "a.xml", 3));
    EXPECT_FALSE(tesk::CheckWord(kDoors, "opn", "dir\\a.xml", 3));
    // The same word in the same file is still refused, but not told again, although the line
    // differs.
    EXPECT_FALSE(tesk::CheckWord(kDoors, "opn", "dir\\a.xml", 9));
    EXPECT_FALSE(tesk::CheckWord(kDoors, "opn", "b.xml", 0));
    SetContentErrorListener(previous);
    // Three refusals give two messages, and the backslash in the first path has become a slash.
    EXPECT_EQ(gTold, (std::vector<std::string>{"dir/a.xml, line 3: door \"opn\" is none of: open, shut",
                                               "b.xml: door \"opn\" is none of: open, shut"}));
}

} // namespace

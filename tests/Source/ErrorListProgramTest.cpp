// Content errors in the real program, played headless: a stray "<" in a scene laid over the
// sample as a loose file, and level scripts that fail at every frame with a new text each
// time (a huge one, or one that counts). Each reaches the error list once, with its place; the
// list stays small and the game plays on.
#include "ProgramRun.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iterator>
#include <string>

namespace {

using programtest::Count;
using programtest::SampleRun;

// The title card's scene with a stray "<" before its dusk background, which the reader skips
// with the background: the author is told where.
TEST(ErrorListProgramTest, AStrayAngleBracketInASceneReachesTheErrorListWithItsPlace)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("errors-stray"));
    run.Overlay({{"pxs/title/title.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                  "<SceneGraph>\n"
                  "  <Resources>\n"
                  "    <Image id=\"IMAGE_PX_INTRO_DUSK\"/>\n"
                  "    <Font id=\"FONT_DIALOG\"/>\n"
                  "  </Resources>\n"
                  "  <Group name=\"Title\">\n"
                  "    <UserProps name=\"Timing\">\n"
                  "      <Anima.PlayTime float=\"6\"/>\n"
                  "    </UserProps>\n"
                  "    < <XSprite image.id=\"IMAGE_PX_INTRO_DUSK\" pos=\"512 384 100\"/>\n"
                  "  </Group>\n"
                  "</SceneGraph>\n"}});
    ASSERT_TRUE(run.Play("1000 click 500 400\n"
                         "5000 click 500 400\n"
                         "5100 wait Flow: cut-scene PX_intro\n"
                         "6000 capture card.png\n"
                         "6500 close\n"))
        << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "title.xml"), 1u) << errors;
    EXPECT_NE(errors.find("pxs/title/title.xml, line 11, column 5: a '<' that opens no element"), std::string::npos)
        << errors;
}

// The main menu's layout, cut to one button, and the title card's scene, each with a fault
// on line 6 in a common shape.
std::string MenuLayout(const std::string& fault)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MainScreen Back=\"back\" GameName=\"title\">\n"
           "  <Button id=\"Play\" obj_path=\"parts/play\" rect=\"512 300 200 48\">\n"
           "    <MouseUp><Sound path=\"click\"/></MouseUp>\n"
           "  </Button>\n" +
           fault + "</MainScreen>\n";
}

std::string TitleCard(const std::string& fault)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<SceneGraph>\n"
           "  <Resources><Image id=\"IMAGE_PX_INTRO_DUSK\"/></Resources>\n"
           "  <Group name=\"Title\">\n"
           "    <XSprite image.id=\"IMAGE_PX_INTRO_DUSK\" pos=\"512 384 100\"/>\n" +
           fault + "  </Group>\n</SceneGraph>\n";
}

// The string table of every common text with a stray "<" on line 4, before a text with
// children: the texts before it are kept, those after it show as missing.
constexpr const char* kStringsWithAStray = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                           "<StringTable NotFoundString=\"[missing] \">\n"
                                           "  <String id=\"WIN_TITLE\" text=\"Gullrock Light\"/>\n"
                                           "  < <String id=\"LOADING\">Loading the island...</String>\n"
                                           "  <String id=\"MENU_PLAY\" text=\"Set Sail\"/>\n"
                                           "</StringTable>\n";

constexpr const char* kStrayBeforeChildren = "  < <Button id=\"Exit\" obj_path=\"parts/exit\" rect=\"884 716 200 48\">\n"
                                             "    <MouseUp><Sound path=\"click\"/></MouseUp>\n"
                                             "  </Button>\n";
constexpr const char* kTruncatedTag = "  <Button id=\"Exit\" obj_path=\"parts/exit\n";
constexpr const char* kCardStrayBeforeChildren = "    < <UserProps name=\"Timing\">\n"
                                                 "      <Anima.PlayTime float=\"6\"/>\n"
                                                 "    </UserProps>\n";
constexpr const char* kCardTruncatedTag = "    <UserProps name=\"Timing\"\n";

constexpr const char* kMenuEnds = "Flow: the main menu cannot be used; the game ends";
constexpr const char* kCardSkipped = "Cut-scene PX_intro cannot be read; it is skipped";

// A main menu, a title card or the common string table that cannot be read, in the common
// shapes of a fault: the author is told once, with the file, line and column, in the box and
// the error list; a card is skipped to the menu, the texts read before the fault serve, and a
// menu that cannot start the game ends it in order (never a dark screen that waits).
TEST(ErrorListProgramTest, AnUnreadableMenuOrTitleCardIsToldOnceAndTheGameGoesOnOrEnds)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    const struct {
        const char* name;
        const char* file;
        std::string text;
        const char* then;  // the log line of what the game did
    } cases[] = {
        // The parsers read on past a stray "<": the element behind it is read, and the menu or
        // the card serves.
        {"menu-stray", "mainmenu/mainmenu.xml", MenuLayout(kStrayBeforeChildren), "Flow: main menu"},
        {"menu-cut", "mainmenu/mainmenu.xml", MenuLayout(kTruncatedTag), kMenuEnds},
        {"card-stray", "pxs/title/title.xml", TitleCard(kCardStrayBeforeChildren), "Flow: main menu"},
        {"card-cut", "pxs/title/title.xml", TitleCard(kCardTruncatedTag), kCardSkipped},
        {"strings", "strings/common.xml", kStringsWithAStray, "Flow: main menu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRun run(programtest::TempRunFolder(std::string("errors-") + c.name));
        run.Overlay({{c.file, c.text}});
        const bool ended = run.Play("1000 click 500 400\n"
                                    "5000 click 500 400\n"
                                    "5100 wait Flow: main menu\n"
                                    "6500 capture menu.png\n"
                                    "7000 close\n");
        const std::string log = run.Log();
        const std::string errors = run.ErrorList();
        const std::string file = std::string(c.file).substr(std::string(c.file).rfind('/') + 1);
        EXPECT_EQ(Count(errors, file + ", line "), 1u) << errors;
        EXPECT_EQ(Count(errors, "\n"), 0u) << "one report: " << errors;
        EXPECT_NE(errors.find(", column "), std::string::npos) << errors;
        EXPECT_EQ(Count(log, "Content error: "), 1u) << log;
        EXPECT_NE(log.find(c.then), std::string::npos) << log;
        if (c.then == kMenuEnds) {
            EXPECT_FALSE(ended);
            EXPECT_NE(log.find("ended with exit code 3"), std::string::npos) << log;
        } else {
            EXPECT_TRUE(ended) << log;
            // The menu, not a dark screen: its first start asks for a name on parchment.
            const uint32_t parchment = programtest::CapturedPixel(run.Frame("menu.png"), 400, 450);
            EXPECT_GT(parchment >> 16, 0xC0u) << std::hex << parchment;
        }
    }
}

// A main menu that reads well but has no "Play" button could never start the game: the
// start ends in order, the layout named once.
TEST(ErrorListProgramTest, AMenuWithoutItsPlayButtonEndsTheStartToldOnce)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("errors-no-play"));
    run.Overlay({{"mainmenu/mainmenu.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                            "<MainScreen Back=\"back\" GameName=\"title\">\n"
                                            "  <Button id=\"Exit\" obj_path=\"parts/exit\" rect=\"884 716 200 48\"/>\n"
                                            "</MainScreen>\n"}});
    EXPECT_FALSE(run.Play("1000 click 500 400\n5000 click 500 400\n20000 close\n"));
    const std::string log = run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "mainmenu.xml: no \"Play\" button"), 1u) << errors;
    EXPECT_EQ(Count(errors, "\n"), 0u) << "one report: " << errors;
    EXPECT_NE(log.find(kMenuEnds), std::string::npos) << log;
    EXPECT_NE(log.find("ended with exit code 3"), std::string::npos) << log;
}

// A start that fails on a file its reader told (a resource manifest cut in half, a font
// descriptor with a command it does not know, in the group loaded before the window and in the
// one loaded behind the title): one box, the reader's, naming the file, line and column, and
// the program ends in order with exit code 3.
TEST(ErrorListProgramTest, AStartThatFailsOnAToldFileShowsOneBoxAndEnds)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    const struct {
        const char* name;
        const char* file;
        const char* text;
        const char* place;
    } cases[] = {
        {"manifest", "properties/resources.xml",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResourceManifest>\n  <Resources id=\"Init\">\n"
         "    <Font id=\"FONT_SYS\" path=\"fonts/mono12.txt\n",
         "resources.xml, line "},
        {"init-font", "fonts/mono12.txt", "CreateLayer main;\nBogus 1;\n", "mono12.txt, line 2, column "},
        {"game-font", "fonts/serif22.txt", "CreateLayer main;\nBogus 1;\n", "serif22.txt, line 2, column "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRun run(programtest::TempRunFolder(std::string("errors-") + c.name));
        run.Overlay({{c.file, c.text}});
        EXPECT_FALSE(run.Play("1000 click 500 400\n5000 click 500 400\n20000 close\n"));
        const std::string log = run.Log();
        const std::string errors = run.ErrorList();
        EXPECT_EQ(Count(errors, c.place), 1u) << errors;
        EXPECT_EQ(Count(log, "Message box \""), 1u) << log;
        EXPECT_NE(log.find("ended with exit code 3"), std::string::npos) << log;
    }
}

// An entry of the group loaded before the window whose file is not there: the start ends with
// exit code 3 and one box, and the error list holds its manifest, its line and its path, as it
// holds every content error.
TEST(ErrorListProgramTest, AnInitEntryThatDoesNotLoadReachesTheErrorList)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("errors-init-entry"));
    run.Overlay({{"properties/resources.xml",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResourceManifest>\n  <Resources id=\"Init\">\n"
                  "    <Font id=\"FONT_SYS\" path=\"fonts/mono12.txt\" utf=\"\"/>\n"
                  "    <Image id=\"IMAGE_LOGO\" path=\"images/lgo\"/>\n  </Resources>\n</ResourceManifest>\n"}});
    EXPECT_FALSE(run.Play("1000 click 500 400\n20000 close\n"));
    const std::string log = run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "properties/resources.xml, line 5: image file \"images/lgo\" names nothing"), 1u)
        << errors << "\n" << log;
    EXPECT_EQ(Count(errors, "\n"), 0u) << "one report: " << errors;
    EXPECT_EQ(Count(log, "Message box \""), 1u) << log;
    EXPECT_NE(log.find("ended with exit code 3"), std::string::npos) << log;
}

// The first font description of the group loaded behind the title, with a stray "<" on line 5.
// The loading thread tells it from inside the load, holding the resource manager's lock, while
// the main thread starts up and asks the manager for its fonts; how the two meet depends on
// the machine, so the start is played several times. Each time the fault is told once, in one
// box, and the start ends in order with exit code 3. A run that hangs is ended by force after
// two minutes and fails.
TEST(ErrorListProgramTest, AStrayAngleBracketInAFontDescriptionIsToldAndTheStartEndsEveryTime)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    std::string font;
    if (sampletest::MountSampleGame()) {
        auto in = tesk::vfs::Open(tesk::vfs::Path("fonts/sans16.txt"), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
        if (in && *in)
            font.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
    }
    tesk::vfs::Shutdown();
    size_t line5 = 0;
    for (int line = 1; line < 5 && line5 != std::string::npos; ++line)
        line5 = font.find('\n', line5) + 1;
    ASSERT_NE(font.find("SetDefaultPointSize", line5), std::string::npos) << font.substr(0, 200);
    font.insert(line5, "< ");
    SampleRun run(programtest::TempRunFolder("errors-font-stray"));
    run.Overlay({{"fonts/sans16.txt", font}});
    run.CommandPrefix("timeout -s KILL 120 env");
    for (int start = 0; start < 8; ++start) {
        SCOPED_TRACE(start);
        EXPECT_FALSE(run.Play("1000 click 500 400\n5000 click 500 400\n20000 close\n"));
        const std::string& log = run.LastLog();
        EXPECT_EQ(Count(run.ErrorList(), "sans16.txt, line 5, column "), 1u) << run.ErrorList();
        EXPECT_EQ(Count(log, "Message box \""), 1u) << log;
        EXPECT_NE(log.find("ended with exit code 3"), std::string::npos) << log;
    }
}

// The Lamp Room from the console, its level script replaced; one thing of its find list is
// clicked while the script fails, and the room is captured a while later.
const std::string kLampRoomWithItsScript = std::string(programtest::kTitleAndIntroSkipped) +
                                           "10000 text Ida\n10100 key 13\n"
                                           "10600 cm cm:app.devmode\n"
                                           "11000 cm cm:location.start 2\n"
                                           "16500 wait Flow: in-game board of lamp_room\n"
                                           "17000 cm cm:level.jump 2\n"
                                           "22000 click 296 500\n"
                                           "30000 capture lamp.png\n"
                                           "31000 close\n";

// The room played with a script that fails at every frame: one report in the error list,
// counted, a small list and log, and the room drawn on with its find list out.
void ExpectOneCountedReportAndTheRoomPlaysOn(SampleRun& run, const std::string& report)
{
    ASSERT_TRUE(run.Play(kLampRoomWithItsScript)) << run.LastLog().substr(0, 20000);
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "Script Runtime Error: "), 1u) << errors.substr(0, 4000);
    EXPECT_EQ(errors.rfind(report, 0), 0u) << errors.substr(0, 4000);
    const size_t times = errors.rfind(" times)");
    ASSERT_NE(times, std::string::npos) << errors.substr(0, 4000);
    const size_t count = std::stoul(errors.substr(errors.rfind('(', times) + 1));
    EXPECT_GT(count, 100u) << "about one a frame";
    EXPECT_LT(errors.size(), size_t(8192));
    EXPECT_LT(run.Log().size(), size_t(4) << 20);
    EXPECT_EQ(Count(run.Log(), "[SCRIPT-ERR] : "), 1u);
    const uint32_t parchment = programtest::CapturedPixel(run.Frame("lamp.png"), 300, 650);
    EXPECT_GT(parchment >> 16, 0xD0u) << std::hex << parchment;
}

TEST(ErrorListProgramTest, AScriptThrowingAHugeNewTextEveryFrameIsToldOnceAndCut)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("errors-huge"));
    // A new 1 MB text at every frame: five hundred times what a report keeps.
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  big = null; n = 0;\n"
                  "  constructor(board) { big = \"x\"; for (local i = 0; i < 20; ++i) big += big; }\n"
                  "  function onUpdate(dt) { ++n; throw big + n; }\n"
                  "}\n"}});
    ExpectOneCountedReportAndTheRoomPlaysOn(run, "Script Runtime Error: xxxx");
    const std::string errors = run.ErrorList();
    const size_t cut = errors.find("x... (");
    ASSERT_NE(cut, std::string::npos) << errors.substr(errors.size() > 200 ? errors.size() - 200 : 0);
    EXPECT_NE(errors.find("LampRoom.nut line 4) (", cut), std::string::npos) << errors.substr(cut);
}

TEST(ErrorListProgramTest, AScriptErrorWhoseTextChangesEveryFrameIsToldOnceWithItsCount)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("errors-counting"));
    run.Overlay({{"locations/lamp_room/LampRoom/LampRoom.nut",
                  "class LampRoom {\n"
                  "  n = 0;\n"
                  "  constructor(board) {}\n"
                  "  function onUpdate(dt) { ++n; throw \"frame \" + n; }\n"
                  "}\n"}});
    ExpectOneCountedReportAndTheRoomPlaysOn(run, "Script Runtime Error: frame 1 (");
}

} // namespace

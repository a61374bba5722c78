// A level script that hands its work to native functions, played headless in the real program:
// the Lamp Room's script replaced by one whose update makes arrays without end. The budget of
// the call stops it (the natives' work counts), the game tells it once and plays the room on;
// a termination signal while a script runs without end, in an update or in a constructor on
// the loading thread, ends the game in order, saved; and a loop of a
// script's boxes does not flood the log.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace {

using programtest::Count;
using programtest::SampleRun;

constexpr const char* kScriptPath = "locations/lamp_room/LampRoom/LampRoom.nut";

// 200,000 arrays of 100,000 elements at every frame, under a budget of a million ticks (a
// tenth of the game's, so that the budget and not the deadline stops it in a slow sanitizer
// build too): the loop alone takes a fifth of that, its arrays twenty thousand times as much.
TEST(ScriptTimeProgramTest, AnUpdateThatLoopsOverNativesIsStoppedToldOnceAndTheRoomPlaysOn)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-time"));
    run.CommandPrefix("TESK_SCRIPT_BUDGET=1000000");
    run.Overlay({{kScriptPath, "class LampRoom {\n"
                               "  level = null; junk = null;\n"
                               "  constructor(board) { level = board; }\n"
                               "  function onUpdate(dt) {\n"
                               "    for (local i = 0; i < 200000; ++i) junk = array(100000);\n"
                               "  }\n"
                               "}\n"}});
    ASSERT_TRUE(run.Play(programtest::kUpToTheLampRoom + "40000 click 296 500\n42000 capture lamp.png\n43000 close\n")) << run.Log();
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "Script Runtime Error: the script ran past its budget of instructions (LampRoom.nut line 5)"),
              1u)
        << errors;
    EXPECT_EQ(Count(errors, "Script Runtime Error"), 1u) << errors;
    // The room plays on: its find list's parchment is out on the panel.
    EXPECT_GT(programtest::CapturedPixel(run.Frame("lamp.png"), 300, 650) >> 16, 0xD0u);
    EXPECT_NE(run.Profile().find("lamp_room"), std::string::npos) << run.Profile();
}

// With neither budget nor deadline, only the close request can end a script of the room that
// runs without end once it has marked its start with a file in the scripts' folder: its update
// calling natives (arrays made, a file of the scripts' folder opened and closed) or looking up
// keys that share one hash chain (integers that differ only above bit 32), or its class's
// constructor, which runs on the location loading thread while the main thread shows the
// loading screen, doing the same. A wrapper starts the game, sends it SIGTERM when the mark
// shows, and ends it by force should it still run a minute later (then the run has no ordered
// end, and fails). The game ends in order with exit code 0, its save written, and the stopped
// script is not told as an error. A close of the window while the constructor
// loops, which the loading thread's script does not see itself, ends the game as well.
TEST(ScriptTimeProgramTest, ATerminationSignalWhileAScriptRunsEndsTheGameInOrder)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    // 20,000 integer keys that differ only above bit 32 share one hash chain; a thousand
    // membership tests of keys missing from it, one after the other in the loop's body, each
    // walk the whole chain: twenty million steps between two backward jumps.
    std::string collidingKeys = "while (true) {\n";
    for (int k = 20000; k < 21000; ++k)
        collidingKeys += "      if ((" + std::to_string(k) + " << 32) in t) junk = 0;\n";
    collidingKeys += "    }";
    // The close of the window (the input script's "close") while the location loads: the
    // frames wait for the loading thread for a second (TESK_HOLD_LIMIT), then the clock goes on
    // to the close, which comes on the main thread, where no signal was seen.
    const std::string closedWhileLoading = std::string(programtest::kTitleAndIntroSkipped) +
                                           "10000 text Ida\n10100 key 13\n"
                                           "10600 cm cm:app.devmode\n"
                                           "11000 cm cm:location.start 2\n"
                                           "12000 close\n";
    // The table is built before the script marks its start.
    const std::string collidingTable = "local t = {};\n    for (local i = 0; i < 20000; ++i) t[i << 32] <- i;\n    ";
    const struct {
        const char* name;
        bool inConstructor;
        std::string loop;
        bool closed = false;
        std::string before = "";
    } cases[] = {
        {"arrays", false, "while (true) junk = array(100000);"},
        {"files", false, "while (true) file(\"probe.txt\", \"w\").close();"},
        {"keys", false, collidingKeys, false, collidingTable},
        {"loading-arrays", true, "while (true) junk = array(100000);"},
        {"loading-keys", true, collidingKeys, false, collidingTable},
        {"loading-closed", true, "while (true) junk = array(100000);", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRun run(programtest::TempRunFolder(std::string("script-term-") + c.name));
        const std::string looping = c.before + "file(\"looping\", \"w\").close();\n    " + c.loop + "\n";
        run.Overlay({{kScriptPath, "class LampRoom {\n"
                                   "  level = null; junk = null;\n"
                                   "  constructor(board) {\n"
                                   "    level = board;\n    " +
                                       (c.inConstructor ? looping : std::string()) +
                                       "  }\n"
                                       "  function onUpdate(dt) {\n    " +
                                       (c.inConstructor ? std::string() : looping) +
                                       "  }\n"
                                       "}\n"}});
        const programtest::fs::path mark = run.Data() / "scripts" / "looping";
        const programtest::fs::path wrapper = run.Folder() / "terminate.sh";
        std::ofstream(wrapper) << "\"$@\" &\n"
                                  "game=$!\n"
                                  "while kill -0 $game 2>/dev/null && [ ! -e '"
                               << mark.string()
                               << "' ]; do sleep 0.1; done\n"
                               << (c.closed ? "" : "kill -TERM $game 2>/dev/null\n")
                               << "for i in $(seq 6000); do kill -0 $game 2>/dev/null || break; sleep 0.01; done\n"
                                  "kill -KILL $game 2>/dev/null\n"
                                  "wait $game\n";
        run.CommandPrefix(std::string("TESK_SCRIPT_BUDGET=0 TESK_SCRIPT_DEADLINE=0 ") +
                          (c.closed ? "TESK_HOLD_LIMIT=1 " : "") + "sh '" + wrapper.string() + "' env");
        // Should the script never start, the game closes by its input script long after.
        ASSERT_TRUE(run.Play(c.closed ? closedWhileLoading : programtest::kUpToTheLampRoom + "600000 close\n"))
            << run.Log();
        EXPECT_TRUE(programtest::fs::exists(mark)) << "the script never ran\n" << run.Log();
        const std::string& log = run.Log();
        programtest::ExpectInOrder(log, {c.inConstructor ? "Flow: loading location lamp_room"
                                                         : "Flow: in-game board of lamp_room",
                                         "1.Shutdown()", "ended with exit code 0"});
        // Stopped while it loaded: the board never came.
        if (c.inConstructor) {
            EXPECT_EQ(log.find("Flow: in-game board of lamp_room"), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("[SCRIPT-ERR]"), std::string::npos) << log;
        EXPECT_EQ(Count(run.ErrorList(), "Script Runtime Error"), 0u) << run.ErrorList();
        // Saved: in play with the room, while it loaded as the game was before.
        EXPECT_NE(run.Profile().find(c.inConstructor ? "<Profile" : "lamp_room"), std::string::npos) << run.Profile();
    }
}

// A level script's boxes, answered at once without a window, in a loop: their reports count
// against the 4 MB the scripts' output may take of the log, so 40,000 boxes of some 180 bytes
// each in the log (7 MB) leave it within that bound and say once that the rest is not logged;
// the room plays on. Each box logged is charged as a write on the system (the 23,000 or so that
// fill the share cost more than the game's budget), and the pages a call takes afresh are
// charged as the system counts them, which differs from build to build (a sanitizer's allocator
// hands out fresh memory far more often): the loop runs with no budget, so that its own count of
// boxes ends it, on any build.
TEST(ScriptTimeProgramTest, AScriptsBoxesCountAgainstTheBoundOfItsOutputInTheLog)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(programtest::TempRunFolder("script-boxes"));
    run.CommandPrefix("TESK_SCRIPT_BUDGET=0");
    run.Overlay({{kScriptPath, "class LampRoom {\n"
                               "  level = null; shown = false;\n"
                               "  constructor(board) { level = board; }\n"
                               "  function onUpdate(dt) {\n"
                               "    if (shown) return;\n"
                               "    shown = true;\n"
                               "    local text = \"\";\n"
                               "    for (local i = 0; i < 50; ++i) text += \"a script's box \";\n"
                               "    for (local i = 0; i < 40000; ++i) ::MsgBox(\"Boxes\", text);\n"
                               "    print(\"the boxes are done\");\n"
                               "  }\n"
                               "}\n"}});
    ASSERT_TRUE(run.Play(programtest::kUpToTheLampRoom + "40000 click 296 500\n42000 capture lamp.png\n43000 close\n"))
        << run.Log().substr(0, 20000);
    const std::string& log = run.Log();
    EXPECT_LT(log.size(), size_t(4.5 * 1024 * 1024));
    EXPECT_GT(log.size(), size_t(4 * 1024 * 1024) - 100000) << "the boxes filled the scripts' share";
    EXPECT_EQ(Count(log, "(the scripts' output past 4 MB is not logged)"), 1u);
    EXPECT_EQ(log.find("the boxes are done"), std::string::npos) << "logged past the bound";
    programtest::ExpectInOrder(log, {"Flow: in-game board of lamp_room", "ended with exit code 0"});
    // What the program printed stays as small.
    EXPECT_LT(programtest::ReadFile(run.Folder() / "output.txt").size(), size_t(4.5 * 1024 * 1024));
    // The room plays on: its find list's parchment is out on the panel.
    EXPECT_GT(programtest::CapturedPixel(run.Frame("lamp.png"), 300, 650) >> 16, 0xD0u);
}

} // namespace

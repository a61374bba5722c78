// A level script that hands its work to native functions, played headless in the real program:
// the Lamp Room's script replaced by one whose update makes arrays without end. The budget of
// the call stops it (the natives' work counts), the game tells it once and plays the room on;
// and a termination signal while such a call runs ends the game in order within two seconds,
// saved.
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

// With neither budget nor deadline, only the close request can end the room's update, which
// calls natives without end (arrays made, a file of the scripts' folder opened and closed)
// once it has marked its start with a file in the scripts' folder. A wrapper starts the game,
// sends it SIGTERM when the mark shows, notes how long the game takes to end from there, and
// ends it by force should it still run a minute later. The game ends within two seconds with
// exit code 0, its save written, and the stopped script is not told as an error.
TEST(ScriptTimeProgramTest, ATerminationSignalWhileAScriptRunsEndsTheGameInOrderWithinTwoSeconds)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    const struct {
        const char* name;
        const char* loop;
    } cases[] = {
        {"arrays", "while (true) junk = array(100000);"},
        {"files", "while (true) file(\"probe.txt\", \"w\").close();"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleRun run(programtest::TempRunFolder(std::string("script-term-") + c.name));
        run.Overlay({{kScriptPath, std::string("class LampRoom {\n"
                                               "  level = null; junk = null;\n"
                                               "  constructor(board) { level = board; }\n"
                                               "  function onUpdate(dt) {\n"
                                               "    file(\"looping\", \"w\").close();\n"
                                               "    ") +
                                       c.loop +
                                       "\n"
                                       "  }\n"
                                       "}\n"}});
        const programtest::fs::path mark = run.Data() / "scripts" / "looping";
        const programtest::fs::path wrapper = run.Folder() / "terminate.sh";
        const programtest::fs::path took = run.Folder() / "took";
        std::ofstream(wrapper) << "\"$@\" &\n"
                                  "game=$!\n"
                                  "while kill -0 $game 2>/dev/null && [ ! -e '"
                               << mark.string()
                               << "' ]; do sleep 0.1; done\n"
                                  "sent=$(date +%s%N)\n"
                                  "kill -TERM $game 2>/dev/null\n"
                                  "for i in $(seq 6000); do kill -0 $game 2>/dev/null || break; sleep 0.01; done\n"
                                  "echo $(( ($(date +%s%N) - sent) / 1000000 )) > '"
                               << took.string()
                               << "'\n"
                                  "kill -KILL $game 2>/dev/null\n"
                                  "wait $game\n";
        run.CommandPrefix("TESK_SCRIPT_BUDGET=0 TESK_SCRIPT_DEADLINE=0 sh '" + wrapper.string() + "' env");
        // Should the update never start, the game closes by its input script long after.
        ASSERT_TRUE(run.Play(programtest::kUpToTheLampRoom + "600000 close\n")) << run.Log();
        EXPECT_TRUE(programtest::fs::exists(mark)) << "the update never ran\n" << run.Log();
        int milliseconds = -1;
        std::ifstream(took) >> milliseconds;
        EXPECT_GE(milliseconds, 0);
        EXPECT_LT(milliseconds, 2000) << "from SIGTERM to the game's end";
        const std::string& log = run.Log();
        programtest::ExpectInOrder(log, {"Flow: in-game board of lamp_room", "ended with exit code 0"});
        EXPECT_EQ(log.find("[SCRIPT-ERR]"), std::string::npos) << log;
        EXPECT_EQ(Count(run.ErrorList(), "Script Runtime Error"), 0u) << run.ErrorList();
        EXPECT_NE(run.Profile().find("lamp_room"), std::string::npos) << run.Profile();
    }
}

} // namespace

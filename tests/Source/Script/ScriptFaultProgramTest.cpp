// A damaged level script in the real program: the Lamp Room's script replaced (in an overlay of
// the sample's content) by ones that loop without end, recurse without end or fail on every
// frame and click. The game goes on without the faulty part, each fault is one content error
// in the error list, the note still ends the story, and the game closes when asked, even while
// the location is still loading.
#include "../ProgramRun.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

using programtest::Count;
using programtest::SampleRun;

constexpr const char* kScriptPath = "locations/lamp_room/LampRoom/LampRoom.nut";

// The title and the intro skipped, a new player, the Lamp Room's location started from the
// console; the stair's lamps lit with the matches from the landing, up the stairs (and on
// past the watch room by the developer's jump), three
// clicks on the room's bare floor, the room's twelve things, then the keeper's note, read
// over the room until the location ends; a click on its completion overlay leads on to the
// ending, whose plate skips it, and the menu returns. The waits follow the program's own log,
// so a slow loading thread does not put the clicks before what they are meant for.
constexpr const char* kToTheNote = "1000 click 500 400\n5000 click 500 400\n"
                                   "5100 wait Flow: cut-scene PX_intro\n"
                                   "6500 click 912 724\n"
                                   "6600 wait Flow: main menu\n"
                                   "10000 text Ida\n10100 key 13\n"
                                   "10600 cm cm:app.devmode\n"
                                   "11000 cm cm:location.start 2\n"
                                   "11100 wait Flow: in-game board of lamp_room\n"
                                   "14000 click 628 312\n"  // the matches, then both wall lamps
                                   "18000 move 512 740\n19000 click 246 722\n20000 click 280 364\n22500 click 896 204\n"
                                   "25000 move 512 180\n25500 click 512 180\n27000 cm cm:level.jump 2\n"
                                   "29000 click 700 420\n29300 click 700 420\n29600 click 700 420\n"
                                   // the room's twelve things; the note shows once they are found
                                   "31000 click 296 500\n32500 click 762 410\n34000 click 132 412\n"
                                   "35500 click 118 604\n37000 click 808 588\n38500 click 182 402\n"
                                   "40000 click 988 222\n41500 click 122 472\n43000 click 846 404\n"
                                   "44500 click 900 532\n46000 click 912 592\n47500 click 686 300\n"
                                   "58000 move 150 650\n"
                                   "58500 click 150 650\n"
                                   "75000 click 512 400\n"
                                   "75100 wait Flow: cut-scene PX_ending\n"
                                   "76500 click 912 724\n"
                                   "76600 wait Flow: main menu\n"
                                   "77500 close\n";

std::string Folder(const char* name)
{
    return (programtest::fs::temp_directory_path() / (std::string("tesk-script-fault-") + name + "-" +
                                                      std::to_string(getpid())))
        .string();
}

TEST(ScriptFaultProgramTest, ErrorsOnEveryFrameAndClickAreReportedOnceAndTheClickStillCounts)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(Folder("errors"));
    run.Overlay({{kScriptPath, "class LampRoom {\n"
                               "  level = null;\n"
                               "  constructor(board) { level = board; }\n"
                               "  function onUpdate(dt) {\n"
                               "    level.setAngle(\"beam\", \"north\");\n"
                               "  }\n"
                               "  function onMouseDown(x, y, button, clicks) {\n"
                               "    throw \"the lamp is cold\";\n"
                               "  }\n"
                               "  function onMouseUp(x, y, button, clicks) { return deeper(0); }\n"
                               "  function deeper(n) {\n"
                               "    return deeper(n + 1) + 1;\n"
                               "  }\n"
                               "}\n"}});
    // The recursion's half million frames take seconds in a sanitizer build on a busy
    // machine, and some 100 MB the system hands out afresh, which the budget charges: no
    // deadline and no budget, so that the stack's limit is what stops it.
    run.CommandPrefix("TESK_SCRIPT_DEADLINE=0 TESK_SCRIPT_BUDGET=0");
    ASSERT_TRUE(run.Play(kToTheNote));
    const std::string& log = run.Log();
    programtest::ExpectInOrder(log, {"Flow: in-game board of lamp_room", "Flow: cut-scene PX_ending", "Flow: main menu"});
    const std::string errors = run.ErrorList();
    EXPECT_EQ(Count(errors, "Script Runtime Error: LampRoom.nut line 5: setAngle() expects (string, float), "
                            "was given (string, string)"),
              1u)
        << errors;
    EXPECT_EQ(Count(errors, "Script Runtime Error: the lamp is cold (LampRoom.nut line 8)"), 1u) << errors;
    EXPECT_EQ(Count(errors, "Script Runtime Error: stack overflow (LampRoom.nut line 12)"), 1u) << errors;
    EXPECT_EQ(Count(errors, "Script Runtime Error"), 3u) << errors;
}

TEST(ScriptFaultProgramTest, EndlessLoopsStopOnceAndTheLevelGoesOnWithoutItsScript)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    struct Case
    {
        const char* name;
        const char* script;
        const char* error;
    } cases[] = {
        {"update",
         "class LampRoom {\n  level = null; time = 0.0;\n  constructor(board) { level = board; }\n"
         "  function onUpdate(dt) {\n    while (true) time += dt;\n  }\n}\n",
         "Script Runtime Error: the script ran past its budget of instructions (LampRoom.nut line 5)"},
        {"constructor",
         "class LampRoom {\n  level = null; n = 0;\n  constructor(board) {\n    level = board;\n"
         "    for (;;) n++;\n  }\n  function onUpdate(dt) { level.setAngle(\"beam\", 10.0); }\n}\n",
         "Script Runtime Error: the script ran past its budget of instructions (LampRoom.nut line 5)"},
    };
    for (const Case& c : cases) {
        SampleRun run(Folder(c.name));
        run.Overlay({{kScriptPath, c.script}});
        // A smaller budget than the game's, so that a slow sanitizer build stops the loop
        // long before the input script's clicks.
        run.CommandPrefix("TESK_SCRIPT_BUDGET=200000");
        ASSERT_TRUE(run.Play(kToTheNote)) << c.name;
        programtest::ExpectInOrder(run.Log(), {"Flow: in-game board of lamp_room", "Flow: cut-scene PX_ending", "Flow: main menu"});
        const std::string errors = run.ErrorList();
        EXPECT_EQ(Count(errors, c.error), 1u) << c.name << "\n" << errors;
        EXPECT_EQ(Count(errors, "Script Runtime Error"), 1u) << c.name << "\n" << errors;
    }
}

TEST(ScriptFaultProgramTest, TheGameClosesWhileALocationWithAnEndlessScriptLoads)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    SampleRun run(Folder("closing"));
    run.Overlay({{kScriptPath, "class LampRoom {\n  constructor(board) {\n    while (true) {}\n  }\n}\n"}});
    // No budget and no deadline at all: only the cancel at the close ends the loop. The
    // loading thread holds the virtual clock for 5 s of real time only, after which the close
    // comes. A game that does not end then is killed at the run's limit, and fails.
    run.CommandPrefix("TESK_SCRIPT_BUDGET=0 TESK_SCRIPT_DEADLINE=0 TESK_HOLD_LIMIT=5");
    ASSERT_TRUE(run.Play("1000 click 500 400\n5000 click 500 400\n"
                         "5100 wait Flow: cut-scene PX_intro\n6500 click 912 724\n"
                         "6600 wait Flow: main menu\n10000 text Ida\n10100 key 13\n"
                         "10600 cm cm:app.devmode\n"
                         "11000 cm cm:location.start 2\n"
                         "11010 wait Flow: loading location lamp_room\n"
                         "11050 close\n"));
    // The game's own ordered end after the close: shut down, saved, the stopped script not
    // told as an error, the board never shown.
    const std::string& log = run.Log();
    programtest::ExpectInOrder(log, {"Flow: loading location lamp_room",
                                     "Headless: a loading thread has run for 5 s; the virtual clock goes on without it",
                                     "1.Shutdown()", "2.Shutdown()", "ended with exit code 0"});
    EXPECT_EQ(log.find("Flow: in-game board of lamp_room"), std::string::npos) << log;
    EXPECT_EQ(log.find("[SCRIPT-ERR]"), std::string::npos) << log;
    EXPECT_NE(run.Profile().find("<Profile"), std::string::npos) << run.Profile();
}

} // namespace

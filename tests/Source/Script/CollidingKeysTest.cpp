// A level script that loops over keys an author writes, which once shared one chain of the
// table (integers apart only above bit 32, fractions 0.00001 apart) or still do (long names
// that differ only past what their hash reads): in the level's update, in its class's
// constructor on a loading thread, and on a thread of the script machine. Each is stopped by
// its deadline, told once, and the level plays on; the table keyed by fractions, which grows
// without end, is stopped by its budget (its deadline only a safety net).
#include "../GAME/LevelTestSupport.h"
#include "ReefTestSupport.h"
#include "ScriptTestSupport.h"
#include "core/TestDataFiles.h"
#include "tesk/core/Vfs.h"

#include <string>
#include <thread>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using scripttest::GameScript;

constexpr SQInteger kDeadlineMs = 1000;

struct Loop {
    const char* name;
    const char* body;
    // 0: none, so that the deadline stops it.
    SQInteger budget;
    const char* error;
};

const char* const kTimeLimit = "the script ran past its time limit";
const char* const kBudget = "the script ran past its budget of instructions";

const Loop kLoops[] = {
    {"integers apart above bit 32",
     "local t = {}; for (local i = 0; i < 20000; i++) t[i << 32] <- i;"
     "while (true) for (local k = 0; k < 1000; k++) ((k << 32) in t);",
     0, kTimeLimit},
    {"long names that share a chain",
     "local pad = \"\"; for (local i = 0; i < 1000; i++) pad += \"x\";"
     "local t = {}; for (local i = 10000; i < 14000; i++) t[pad + i] <- i;"
     "local none = pad + 20000; while (true) (none in t);",
     0, kTimeLimit},
    // A tenth of the game's budget.
    {"a table keyed by fractions", "local t = {}, f = 0.0; while (true) { t[f] <- 1; f += 0.00001; }",
     Sqwrap::VM::kCallBudget / 10, kBudget},
};

class CollidingKeysTest : public scripttest::BayScriptTest {
protected:
    // The loop, where it runs, under its budget, or without one under the test's deadline.
    void Arm(const Loop& loop, const char* at)
    {
        Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
        vm.SetCallBudget(0);
        vm.SetCallDeadline(0);
        script->Run(std::string("::eddyAt <- \"") + at + "\"; ::eddyLoop <- function() { " + loop.body + " };");
        ASSERT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
        vm.SetCallBudget(loop.budget);
        vm.SetCallDeadline(loop.budget > 0 ? scripttest::kDeadlineNetMs : kDeadlineMs);
    }
    void ExpectToldOnce(const Loop& loop)
    {
        ASSERT_EQ(scripttest::Errors().size(), 1u);
        EXPECT_NE(scripttest::Errors()[0].find(loop.error), std::string::npos) << scripttest::Errors()[0];
    }
    // The level goes on without its script: updated again, nothing more is told, and its
    // objects still answer.
    void ExpectPlaysOn(Level_Board& level)
    {
        level.UpdateLevel(0.1f);
        level.UpdateLevel(0.1f);
        EXPECT_EQ(scripttest::Errors().size(), 1u);
        ASSERT_FALSE(level.Objects().empty());
        EXPECT_EQ(level.Objects()[0]->GetLocalName(), "rock");
        scripttest::Errors().clear();
        Sqwrap::GetScriptVM()->SetCallBudget(0);
        Sqwrap::GetScriptVM()->SetCallDeadline(0);
    }

};

// Each loop, run by the level's update itself or on a thread of the script machine that the
// update starts, is stopped, told once, and the level plays on.
TEST_F(CollidingKeysTest, ALoopInTheUpdateOrOnAThreadOfTheScriptMachineIsStoppedAndToldOnce)
{
    for (const char* where : {"update", "thread"}) {
        for (const Loop& loop : kLoops) {
            SCOPED_TRACE(std::string(loop.name) + " in the " + where);
            Arm(loop, where);
            Level_BoardPtr eddy = FinishedLevel(location, Desc("eddy"));
            location.current = eddy.get();
            eddy->UpdateLevel(0.1f);
            ExpectToldOnce(loop);
            ExpectPlaysOn(*eddy);
            location.current = nullptr;
        }
    }
}

TEST_F(CollidingKeysTest, ALoopInTheConstructorOnALoadingThreadIsStoppedAndToldOnce)
{
    for (const Loop& loop : kLoops) {
        SCOPED_TRACE(loop.name);
        Arm(loop, "constructor");
        Level_BoardPtr eddy;
        std::thread loader([&] { eddy = FinishedLevel(location, Desc("eddy")); });
        loader.join();
        ExpectToldOnce(loop);
        ASSERT_TRUE(eddy);
        location.current = eddy.get();
        ExpectPlaysOn(*eddy);
        location.current = nullptr;
    }
}

} // namespace

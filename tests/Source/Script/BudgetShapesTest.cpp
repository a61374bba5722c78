// A level's update that does what content authors' scripts do with lists and texts, played under
// the game's own budget (the deadline only a safety net): the ordinary work runs to its end with
// nothing told; work the budget once did not see (a text sliced anew from a text of megabytes, a
// loop over a table cleared of its keys) is stopped by the budget, told once, and the level plays
// on. Each shape runs a step an update, so that what it builds first is not counted with it.
#include "../GAME/LevelTestSupport.h"
#include "ReefTestSupport.h"
#include "ScriptTestSupport.h"
#include "core/TestDataFiles.h"
#include "tesk/core/Vfs.h"

#include <string>
#include <vector>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using scripttest::GameScript;

struct Shape {
    const char* name;
    // One body an update; the last is the shape itself, the ones before build what it works on.
    std::vector<const char*> steps;
    // Whether the budget stops the last step.
    bool stopped;
};

// clang-format off
const Shape kShapes[] = {
    {"3,000 finds in a list of four names",
     {"local names = [\"lamp\", \"key\", \"map\", \"rope\"], n = 0;"
      "for (local i = 0; i < 3000; ++i) if (names.find(\"rope\") != null) ++n;"
      "::done <- n == 3000;"}, false},
    {"a text of 110 KB read token by token",
     {"local s = \"lantern keeper \"; while (s.len() < 110000) s += s; ::text <- s.slice(0, 110000);",
      "local at = 0, n = 0;"
      "while (true) { local next = ::text.find(\" \", at); if (next == null) break; ++n; at = next + 1; }"
      "::done <- n > 7000;"}, false},
    {"2,500 picture paths of one length in a list and 2,000 as keys",
     {"local paths = [], keyed = {};"
      "for (local i = 0; i < 2500; ++i) paths.push(\"locations/lamp_room/pictures/objects/brass_oillamp_frame_\" + (10000 + i) + \".png\");"
      "for (local i = 0; i < 2000; ++i) keyed[paths[i]] <- i;"
      "local n = 0; foreach (p in paths) if (p in keyed) ++n;"
      "::done <- n == 2000 && paths[0].len() == 66;"}, false},
    {"a long text split into pieces of one length",
     {"local t = \"\"; for (local i = 0; i < 2500; ++i) t += \"locations/lamp_room/pictures/objects/brass_oillamp_frame_\" + (10000 + i) + \".png;\"; ::text <- t;",
      "local pieces = split(::text, \";\"); ::done <- pieces.len() == 2500;"}, false},
    {"a collection over 300,000 tables",
     {"::held <- []; for (local i = 0; i < 100000; ++i) ::held.push({});",
      "for (local i = 0; i < 100000; ++i) ::held.push({});",
      "for (local i = 0; i < 100000; ++i) ::held.push({});",
      "collectgarbage(); ::done <- ::held.len() == 300000;"}, false},
    {"a pattern too costly for its text, caught",
     {"local many = \"\"; for (local i = 0; i < 2000; ++i) many += \"aaaaaaaaaa\";"
      "try { regexp(\"(a*)*b\").search(many); } catch (e) { ::done <- e.find(\"too costly\") != null; }"}, false},
    {"a text of 8 MB sliced anew without end",
     {"::text <- \"ab\"; while (::text.len() < (8 << 20)) ::text += ::text;",
      "local keep = null; while (true) keep = ::text.slice(1);"}, true},
    {"a loop over a table cleared of 200,000 keys",
     {"::keyed <- {}; for (local i = 0; i < 100000; ++i) ::keyed[i] <- i;",
      "for (local i = 100000; i < 200000; ++i) ::keyed[i] <- i;",
      "::keyed.clear(); while (true) foreach (k, v in ::keyed) {}"}, true},
};
// clang-format on

using BudgetShapesTest = scripttest::BayScriptTest;

TEST_F(BudgetShapesTest, OrdinaryWorkRunsToItsEndAndWorkOnceUnchargedIsStoppedByTheBudget)
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        vm.SetCallBudget(0);
        vm.SetCallDeadline(0);
        std::string steps = "::done <- false; ::step <- 0; ::steps <- [";
        for (const char* step : shape.steps)
            steps += "function() { " + std::string(step) + " },";
        script->Run(steps + "]; ::eddyAt <- \"update\"; ::eddyLoop <- function() { if (::step < ::steps.len()) "
                            "::steps[::step++](); };");
        ASSERT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
        vm.SetCallBudget(Sqwrap::VM::kCallBudget);
        vm.SetCallDeadline(scripttest::kDeadlineNetMs);
        Level_BoardPtr eddy = FinishedLevel(location, Desc("eddy"));
        location.current = eddy.get();
        for (size_t i = 0; i < shape.steps.size(); ++i) {
            eddy->UpdateLevel(0.1f);
            if (i + 1 < shape.steps.size()) {
                ASSERT_TRUE(scripttest::Errors().empty()) << "step " << i << ": " << scripttest::Errors().front();
            }
        }
        if (shape.stopped) {
            ASSERT_EQ(scripttest::Errors().size(), 1u);
            EXPECT_NE(scripttest::Errors()[0].find("the script ran past its budget of instructions"), std::string::npos)
                << scripttest::Errors()[0];
            // The level plays on without its script, and nothing more is told.
            eddy->UpdateLevel(0.1f);
            eddy->UpdateLevel(0.1f);
            EXPECT_EQ(scripttest::Errors().size(), 1u);
            ASSERT_FALSE(eddy->Objects().empty());
            EXPECT_EQ(eddy->Objects()[0]->GetLocalName(), "rock");
        } else {
            EXPECT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
            EXPECT_TRUE(script->Int("::done ? 1 : 0") == 1) << "the shape did not run to its end";
        }
        scripttest::Errors().clear();
        location.current = nullptr;
        eddy.reset();
        script->Run("::held <- null; ::text <- null; ::keyed <- null; collectgarbage();");
    }
}

} // namespace

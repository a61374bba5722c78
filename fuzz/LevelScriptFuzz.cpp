// libFuzzer target: a level's script. The input is the script file that a level's
// "ScriptObj" names; it is loaded into the game's script machine with the game's script API,
// its class made with the level, and the level is shown, updated and clicked, so the
// script's handlers run. Each input runs in a fresh machine. Whatever the script does, no step
// (the level's making, an update, a press or a release, each one call of the script) holds past
// the call's deadline by more than a tenth of a second: one that does ends the run.
#include "tesk/_fendle/WidgetManager.h"

#include "DataFolderFuzz.h"
#include "LevelFuzz.h"
#include "ScriptClassFuzz.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr const char* kScript = "locations/fuzz/lvl/Fuzz.nut";
constexpr const char* kLevel = "locations/fuzz/lvl/gameobjects.xml";
// A fifth of the game's deadline per call, so that an input the deadline stops runs quickly.
constexpr SQInteger kDeadlineMs = Sqwrap::VM::kCallDeadlineMs / 5;
constexpr double kLateSeconds = 0.1;

// Runs one step; one that ends later than the deadline allows ends the run.
template <class Step>
void WithinDeadline(const char* what, Step&& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    const double late =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - kDeadlineMs / 1000.0;
    if (late > kLateSeconds) {
        std::fprintf(stderr, "the level script's %s held past its deadline by %.3f s\n", what, late);
        std::abort();
    }
}

// A level of two objects and the script, last so that it finds them.
bool WriteLevel(const fuzzinput::DataFolder& folder)
{
    std::ofstream(folder.Root() + "/_datadirs/" + kLevel)
        << "<Scene><GameObjects>"
           "<GameObject name=\"buoy\" type=\"ClickObj\"><Collision><CollisionRect center=\"100 100\" wh=\"40 40\"/>"
           "</Collision><State name=\"low\"/><State name=\"high\"/></GameObject>"
           "<GameObject name=\"bell\" type=\"ClickObj\"><Collision><CollisionRect center=\"300 300\" wh=\"40 40\"/>"
           "</Collision></GameObject>"
           "</GameObjects><ScriptObj path=\"locations/fuzz/lvl/Fuzz\"/></Scene>";
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("level-script", {kScript, kLevel});
    static const bool level = WriteLevel(folder);
    const std::string script = fuzzinput::ClassScript(data, size, "Fuzz");
    if (!level || !folder.Write(kScript, reinterpret_cast<const uint8_t*>(script.data()), script.size()))
        return 0;
    // A tenth of the game's budget per call: a script without end stops sooner.
    const fuzzinput::FreshScriptMachine machine(Sqwrap::VM::kCallBudget / 10);
    Sqwrap::GetScriptVM()->SetCallDeadline(kDeadlineMs);
    {
        fuzzinput::FuzzLocation location("fuzz", "locations\\fuzz\\");
        LevelDesc desc;
        desc.path = "lvl";
        Level_BoardPtr board;
        WithinDeadline("constructor", [&] { board = fuzzinput::FinishedLevel(location, desc); });
        Fendle::WidgetManager manager;
        manager.AddWidget(board.get());
        board->SetActive(true, true);
        for (int i = 0; i < 3; ++i) {
            WithinDeadline("update", [&] { board->UpdateLevel(0.1f); });
            WithinDeadline("game update", [&] { board->OnGameUpdate(0.1f); });
            WithinDeadline("press", [&] { board->MouseDown(100, 100, 0, 1); });
            WithinDeadline("release", [&] { board->MouseUp(100, 100, 0, 1); });
            WithinDeadline("press", [&] { board->MouseDown(300 + i, 300, 0, 1); });
            WithinDeadline("release", [&] { board->MouseUp(300 + i, 300, 0, 1); });
        }
        board->SetActive(false, true);
        manager.RemoveWidget(board.get());
    }
    Level_Board::SetScriptMaker(nullptr);
    return 0;
}

// libFuzzer target: a level's script. The input is the script file that a level's
// "ScriptObj" names; it is loaded into the game's script machine with the game's script API,
// its class made with the level, and the level is shown, updated and clicked, so the
// script's handlers run. Each input runs in a fresh machine.
#include "tesk/_fendle/WidgetManager.h"

#include "DataFolderFuzz.h"
#include "LevelFuzz.h"
#include "ScriptClassFuzz.h"

#include <fstream>
#include <string>

namespace {

constexpr const char* kScript = "locations/fuzz/lvl/Fuzz.nut";
constexpr const char* kLevel = "locations/fuzz/lvl/gameobjects.xml";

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
    {
        fuzzinput::FuzzLocation location("fuzz", "locations\\fuzz\\");
        LevelDesc desc;
        desc.path = "lvl";
        Level_BoardPtr board = fuzzinput::FinishedLevel(location, desc);
        Fendle::WidgetManager manager;
        manager.AddWidget(board.get());
        board->SetActive(true, true);
        for (int i = 0; i < 3; ++i) {
            board->UpdateLevel(0.1f);
            board->OnGameUpdate(0.1f);
            board->MouseDown(100, 100, 0, 1);
            board->MouseUp(100, 100, 0, 1);
            board->MouseDown(300 + i, 300, 0, 1);
            board->MouseUp(300 + i, 300, 0, 1);
        }
        board->SetActive(false, true);
        manager.RemoveWidget(board.get());
    }
    Level_Board::SetScriptMaker(nullptr);
    return 0;
}

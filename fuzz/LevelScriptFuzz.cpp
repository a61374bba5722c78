// libFuzzer target: a level's script. The input is the script file that a level's
// "ScriptObj" names; it is loaded into the game's script machine with the game's script API,
// its class made with the level, and the level is shown, updated and clicked, so the
// script's handlers run. Each input runs in a fresh machine.
#include "StartScript.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"
#include "tesk/_fendle/WidgetManager.h"

#include "DataFolderFuzz.h"
#include "LevelFuzz.h"

#include <cctype>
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

// The script as the level reads it: the input, and when it makes a class of another name
// (the sample's scripts name theirs after their level), that class under the name the
// level asks for.
std::string Script(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const size_t at = text.find("class ");
    if (at == std::string::npos)
        return text;
    size_t end = at + 6;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    const std::string name = text.substr(at + 6, end - at - 6);
    if (!name.empty() && name != "Fuzz")
        text += "\nif (!(\"Fuzz\" in getroottable()) && (\"" + name + "\" in getroottable())) ::Fuzz <- ::" + name + ";\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzzinput::DataFolder folder("level-script", {kScript, kLevel});
    static const bool level = WriteLevel(folder);
    const std::string script = Script(data, size);
    if (!level || !folder.Write(kScript, reinterpret_cast<const uint8_t*>(script.data()), script.size()))
        return 0;
    StartScript(*Sqwrap::GetScriptVM());
    // A tenth of the game's budget per call: a script without end stops sooner.
    Sqwrap::GetScriptVM()->SetCallBudget(Sqwrap::VM::kCallBudget / 10);
    Sqwrap::DeferScriptErrors(true);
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
    Sqwrap::TakeScriptErrors();
    Sqwrap::ForgetScriptErrors();
    Level_Board::SetScriptMaker(nullptr);
    Sqwrap::DeleteScriptVM();
    return 0;
}

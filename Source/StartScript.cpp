// The game's script start on the program's script host.
#include "StartScript.h"

#include <cstdlib>

#include "GAME/Level_Board.h"
#include "Script/ScriptLevelBoard.h"
#include "Script/ScriptMath.h"
#include "Script/ScriptObj.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/WinPlatform.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/Object.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"

void StartScript(Sqwrap::VM& vm)
{
    Sqwrap::ScriptLock lock;
    RegisterEngineScriptApi(vm);
    // Script errors reach the player as content errors, from the frame loop (see GameApp).
    Sqwrap::DeferScriptErrors(true);
    // Headless test runs may give script calls another budget (0: none).
    if (const char* budget = std::getenv("TESK_SCRIPT_BUDGET"))
        vm.SetCallBudget(std::strtoll(budget, nullptr, 10));
    // ... and another deadline (ms; 0: none), so that only a close ends a script without end.
    if (const char* deadline = std::getenv("TESK_SCRIPT_DEADLINE"))
        vm.SetCallDeadline(std::strtoll(deadline, nullptr, 10));
    // ... and another memory bound (bytes; 0: none), so that a test passes it quickly.
    if (const char* bound = std::getenv("TESK_SCRIPT_MEMORY"))
        vm.SetMemoryBound(size_t(std::strtoull(bound, nullptr, 10)));
    // A close request (a signal, or a close of the window) stops a running script: the game
    // ends in order without waiting for it.
    Sqwrap::SetCloseRequestCheck(Fendle::CloseRequested);
    // The game's script classes are bound into this table, its math functions into the
    // root table, over the standard library's.
    Sqwrap::Object script = vm.NewTable("Script");
    RegisterScriptObj(script);
    RegisterScriptLevelBoard(script, "Level_Board");
    Sqwrap::Object root = vm.GetRootTable();
    RegisterScriptMath(root);
    root.Release();
    script.Release();
    // Levels read from now on make their script objects with these classes.
    Level_Board::SetScriptMaker(&MakeLevelScript);
}

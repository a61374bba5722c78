// The game's script start on the program's script host.
#include "StartScript.h"

#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/Object.h"
#include "sqwrap/VM.h"

void StartScript(Sqwrap::VM& vm)
{
    RegisterEngineScriptApi(vm);
    // The game's script classes are bound into this table, its math functions into the
    // root table.
    Sqwrap::Object script = vm.NewTable("Script");
    Sqwrap::Object root = vm.GetRootTable();
    root.Release();
    script.Release();
}

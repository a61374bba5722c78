// The game's script start on the program's script host.
#include "StartScript.h"

#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/VM.h"

void StartScript()
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    RegisterEngineScriptApi(vm);
    // The game's classes are bound into this table.
    vm.NewTable("Script");
}

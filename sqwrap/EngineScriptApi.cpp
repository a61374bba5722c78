// Registration of the root script API: standard libraries, message box, value classes,
// the "Gui" and "VFS" tables, and the engine's random generator behind the scripts' rand().
#include "sqwrap/EngineScriptApi.h"

#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>

#include "sqwrap/GuiScriptApi.h"
#include "sqwrap/Invokers.h"
#include "sqwrap/ScriptLock.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/VM.h"
#include "sqwrap/ScriptSandbox.h"
#include "sqwrap/ValueScriptApi.h"
#include "sqwrap/VfsScriptApi.h"
#include "sqwrap/VM.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Random.h"

namespace {

// The initial stack of the program's script machine.
constexpr SQInteger kStackSize = 1024;

// The title is logged whole (charged as the block it is); of the text the box shows and logs a
// bounded front, so its length costs nothing. The report written to the log is charged as a
// write on the system (TakeScriptOutputRoom).
void MsgBox(const char* title, Sqwrap::TextNotCopied text)
{
    // The player's time at the box is not the script's.
    Sqwrap::DeadlinePause pause;
    // Its report counts against what the scripts may write to the log: past that, a loop of
    // boxes (answered at once without a window) leaves the log as it is.
    tesk::ShowReport(title, text.text, false, &Sqwrap::TakeScriptOutputRoom);
}

SQInteger EngineRandom()
{
    return tesk::RandomNext();
}

void EngineSeed(SQUnsignedInteger seed)
{
    tesk::SeedRandom(uint32_t(seed));
}

void RegisterStandardLibraries(HSQUIRRELVM vm)
{
    sq_pushroottable(vm);
    sqstd_register_bloblib(vm);
    sqstd_register_iolib(vm);
    sqstd_register_mathlib(vm);
    sqstd_register_stringlib(vm);
    sqstd_register_systemlib(vm);
    // Scripts draw from the engine's generator, whose values run from 0 to 32767.
    sq_pushstring(vm, "RAND_MAX", -1);
    sq_pushinteger(vm, 32767);
    sq_newslot(vm, -3, SQFalse);
    sq_poptop(vm);
    // Game scripts are content: no programs, files read through the virtual file system
    // and written only inside the scripts' folder of the user data.
    Sqwrap::SandboxStandardLibraries(vm);
    sqstd_setrandomfunctions(&EngineRandom, &EngineSeed);
}

} // namespace

void RegisterEngineScriptApi(Sqwrap::VM& wrapper)
{
    Sqwrap::ScriptLock lock;
    wrapper.Open(kStackSize);
    // A second registration keeps the first one's previous callback instead of chaining
    // the output hook to itself.
    if (wrapper.mPrint != &Sqwrap::ScriptOutputHook)
        Sqwrap::SetPreviousPrintCallback(wrapper.mPrint);
    wrapper.mPrint = &Sqwrap::ScriptOutputHook;
    wrapper.mRuntimeError = &Sqwrap::ScriptErrorHook;
    wrapper.mCompileError = &Sqwrap::ScriptCompileErrorHook;

    RegisterStandardLibraries(wrapper.Handle());
    Sqwrap::Object root = wrapper.GetRootTable();
    root.RegisterInvoker("MsgBox", Sqwrap::NewFunInvoker(&MsgBox));
    Sqwrap::RegisterValueClasses(root);
    Sqwrap::RegisterGuiScriptApi(wrapper.NewTable("Gui"));
    Sqwrap::RegisterVfsScriptApi(wrapper.NewTable("VFS"));
}

// Where script output and script errors go once the engine's script API is registered:
// the log, the previous print callback, and for errors the report box.
#pragma once

#include "sqwrap/VM.h"

namespace Sqwrap {

// Logs "[SCRIPT-OUT] : " and the text; nothing for no text.
void ScriptOutputHook(const char* text);
// Logs "[SCRIPT-ERR] : " and the text, then shows it in the "Script Runtime Error" box.
void ScriptErrorHook(const char* text);
// The print callback the host had before the engine took the output over; called after
// the engine's own handling.
void SetPreviousPrintCallback(VM::PrintCallback callback);
VM::PrintCallback PreviousPrintCallback();

} // namespace Sqwrap

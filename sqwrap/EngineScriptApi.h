// The engine's root script API, registered once on the program's script host.
#pragma once

namespace Sqwrap {
class VM;
}

// Opens the host's machine (stack 1024), routes output and errors to the log and registers
// the standard libraries, "MsgBox", the value classes, "Gui" and "VFS".
void RegisterEngineScriptApi(Sqwrap::VM& wrapper);

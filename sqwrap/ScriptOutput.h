// Where script output and script errors go once the engine's script API is registered:
// the log, the previous print callback, and for errors the report box or, in the game, the
// content-error reporter.
#pragma once

#include <cstddef>
#include <vector>

#include "sqwrap/VM.h"
#include "tesk/core/nstd_string.h"

namespace Sqwrap {

// Logs "[SCRIPT-OUT] : " and the text; nothing for no text. The scripts' output, with the
// reports of their boxes (TakeScriptOutputRoom), takes at most 4 MB of the log in a run: past
// that, one line says so and the rest is not logged.
void ScriptOutputHook(const char* text);
// Counts the bytes of a box's report that a script has the log take against that bound: true
// when they fit, false once it is spent (the one line saying so is then written). What fits is
// charged to the script whose native runs on this thread as written to the log and flushed.
bool TakeScriptOutputRoom(std::size_t bytes);
// Once per place in a script (its source and line; per text for an error without a place,
// and "not enough memory" once wherever it happens): logs "[SCRIPT-ERR] : " and the text,
// then shows it in the "Script Runtime Error" box, or queues it for TakeScriptErrors when
// errors are deferred. An error that recurs there (every frame, say, with another text each
// time) is reported once and counted (TakeScriptErrorCounts). A text is cut to 1024 bytes,
// marked "..."; at most 1000 distinct errors are kept. Errors of cancelled scripts are not
// reported.
void ScriptErrorHook(const char* text);
// A script that does not compile: logged as output ("[SCRIPT-OUT] : <source> line = (<n>)
// column = (<m>) : error <message>"), and, when errors are deferred, queued once for
// TakeScriptErrors like a runtime error, so that the place reaches the host's error list.
void ScriptCompileErrorHook(const char* source, int line, int column, const char* message);
// The print callback the host had before the engine took the output over; called after
// the engine's own handling.
void SetPreviousPrintCallback(VM::PrintCallback callback);
VM::PrintCallback PreviousPrintCallback();

// Deferred, errors wait in a queue for the host instead of showing a box: a box in the
// middle of a script call would hold the script lock and interrupt the input being handled.
void DeferScriptErrors(bool defer);
// The errors queued since the last call, each "Script Runtime Error: " with its text and
// where it happened, or "Script Compile Error: " with the compiler's line; any thread.
std::vector<nstd::string> TakeScriptErrors();
// An error told before has recurred: its report as TakeScriptErrors gave it, and how often it
// has happened in all.
struct ScriptErrorCount
{
    nstd::string report;
    unsigned count = 0;
};
// The errors queued before whose count has grown since the last call; any thread.
std::vector<ScriptErrorCount> TakeScriptErrorCounts();
// Forgets which errors were reported and how much output was logged (tests).
void ForgetScriptErrors();

} // namespace Sqwrap

// Script output and runtime errors into the log and the report box.
#include "sqwrap/ScriptOutput.h"

#include "tesk/core/Debug.h"

namespace Sqwrap {

namespace {

VM::PrintCallback gPreviousPrint = nullptr;

} // namespace

void SetPreviousPrintCallback(VM::PrintCallback callback)
{
    gPreviousPrint = callback;
}

VM::PrintCallback PreviousPrintCallback()
{
    return gPreviousPrint;
}

void ScriptOutputHook(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    TESK_LOG << "[SCRIPT-OUT] : " << text << '\n';
    if (gPreviousPrint != nullptr)
        gPreviousPrint(text);
}

void ScriptErrorHook(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        text = "An Unknown Error.";
    TESK_LOG << "[SCRIPT-ERR] : " << text << '\n';
    if (gPreviousPrint != nullptr)
        gPreviousPrint(text);
    tesk::ShowReport("Script Runtime Error", text, false);
}

} // namespace Sqwrap

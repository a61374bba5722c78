// Script output and runtime errors into the log and the report box or the error queue.
#include "sqwrap/ScriptOutput.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "tesk/core/Debug.h"

namespace Sqwrap {

namespace {

// The script error of a machine past its memory bound.
constexpr const char* kNotEnoughMemory = "not enough memory";

// Distinct errors remembered; past this many, new ones are no longer reported.
constexpr std::size_t kMaxDistinctErrors = 1000;

VM::PrintCallback gPreviousPrint = nullptr;

struct ErrorState
{
    std::mutex mutex;
    std::set<std::string> seen;
    std::vector<nstd::string> queue;
    bool defer = false;
};

ErrorState& Errors()
{
    static ErrorState state;
    return state;
}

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
    if (ScriptsCancelled())
        return;
    const nstd::string& where = ScriptErrorLocation();
    std::string key = text;
    // Memory runs out wherever the script happens to be: that is one error, told once.
    if (std::strcmp(text, kNotEnoughMemory) != 0) {
        key += '\n';
        key += where.c_str();
    }
    ErrorState& errors = Errors();
    bool defer = false;
    {
        std::lock_guard lock(errors.mutex);
        if (errors.seen.size() >= kMaxDistinctErrors || !errors.seen.insert(key).second)
            return;
        defer = errors.defer;
        if (defer) {
            nstd::string report("Script Runtime Error: ");
            report += text;
            // Texts that name their place themselves (argument errors) keep theirs.
            if (!where.empty() && std::strstr(text, where.c_str()) == nullptr)
                report += nstd::string(" (") + where + ")";
            errors.queue.push_back(report);
        }
    }
    TESK_LOG << "[SCRIPT-ERR] : " << text << '\n';
    if (gPreviousPrint != nullptr)
        gPreviousPrint(text);
    if (!defer)
        tesk::ShowReport("Script Runtime Error", text, false);
}

void ScriptCompileErrorHook(const char* source, int line, int column, const char* message)
{
    char text[VM::kPrintBufferSize];
    std::snprintf(text, sizeof text, "%s line = (%d) column = (%d) : error %s", source ? source : "",
                  line, column, message ? message : "");
    ScriptOutputHook(text);
    ErrorState& errors = Errors();
    std::lock_guard lock(errors.mutex);
    if (!errors.defer || errors.seen.size() >= kMaxDistinctErrors || !errors.seen.insert(text).second)
        return;
    errors.queue.push_back(nstd::string("Script Compile Error: ") + text);
}

void DeferScriptErrors(bool defer)
{
    std::lock_guard lock(Errors().mutex);
    Errors().defer = defer;
}

std::vector<nstd::string> TakeScriptErrors()
{
    std::lock_guard lock(Errors().mutex);
    std::vector<nstd::string> taken;
    taken.swap(Errors().queue);
    return taken;
}

void ForgetScriptErrors()
{
    std::lock_guard lock(Errors().mutex);
    Errors().seen.clear();
    Errors().queue.clear();
}

} // namespace Sqwrap

// Script output and runtime errors into the log and the report box or the error queue.
#include "sqwrap/ScriptOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "sqwrap/WorkCharge.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/Debug.h"

namespace Sqwrap {

namespace {

// The script error of a machine past its memory bound.
constexpr const char* kNotEnoughMemory = "not enough memory";

// Distinct errors remembered; past this many, new ones are no longer reported.
constexpr std::size_t kMaxDistinctErrors = 1000;
// A script's error text is cut to this many bytes, so that the report with its prefix and
// place still fits the error list's length.
constexpr std::size_t kMaxScriptErrorText = tesk::kMaxErrorTextBytes / 2;

// What the scripts' printed output (and their compile errors, logged as output, and the
// reports of their boxes) may take of the log in one run, each line's prefix and line break
// counted: the log lies beside the
// saves, so a script printing without end must not fill their disk. Past it one line says so
// (its room kept within the bound) and later output is not logged.
constexpr std::size_t kMaxScriptOutputBytes = std::size_t(4) << 20;
static_assert(kMaxScriptOutputBytes == 4u << 20, "the last line names the bound");
constexpr const char kOutputPrefix[] = "[SCRIPT-OUT] : ";
constexpr const char kOutputFull[] = "[SCRIPT-OUT] : (the scripts' output past 4 MB is not logged)\n";
std::atomic<std::size_t> gOutputLogged{0};

VM::PrintCallback gPreviousPrint = nullptr;

// One error told: the report queued for the host, and how often it has happened since.
struct Told
{
    nstd::string report;
    unsigned count = 1;
    bool countTaken = true;
};

struct ErrorState
{
    std::mutex mutex;
    // By place (source and line), or by text for errors that have no place.
    std::map<std::string, Told> told;
    std::vector<nstd::string> queue;
    std::vector<std::string> recurred;
    bool defer = false;

    // The error's entry when it is new (null when it was told before or no more are kept);
    // a recurrence is counted.
    Told* Tell(const std::string& key)
    {
        auto found = told.find(key);
        if (found != told.end()) {
            Told& entry = found->second;
            if (entry.count < std::numeric_limits<unsigned>::max())
                ++entry.count;
            if (entry.countTaken && defer && !entry.report.empty()) {
                entry.countTaken = false;
                recurred.push_back(key);
            }
            return nullptr;
        }
        if (told.size() >= kMaxDistinctErrors)
            return nullptr;
        return &told[key];
    }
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

namespace {

// Counts the bytes against the bound; what fits is charged as written to the log (a line
// buffered with the others, or a report flushed at once) to the script whose native writes it.
bool TakeRoom(std::size_t bytes, bool flushed)
{
    constexpr std::size_t room = kMaxScriptOutputBytes - (sizeof kOutputFull - 1);
    const std::size_t before = gOutputLogged.fetch_add(bytes);
    if (before + bytes <= room) {
        ChargeRunningScript(LogWriteTicks(bytes, flushed));
        return true;
    }
    if (before <= room)
        TESK_LOG << kOutputFull;
    return false;
}

} // namespace

bool TakeScriptOutputRoom(std::size_t bytes)
{
    return TakeRoom(bytes, true);
}

void ScriptOutputHook(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    // The bytes the line takes in the log: its prefix, its text and its line break.
    if (TakeRoom(sizeof kOutputPrefix - 1 + std::strlen(text) + 1, false))
        TESK_LOG << kOutputPrefix << text << '\n';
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
    // An error is told once per place in the script, whatever its text (a text that changes
    // at every frame is still one error, counted); one without a place, once per text.
    // Memory runs out wherever the script happens to be: that is one error, told once.
    const std::string cut = tesk::CutErrorText(text, kMaxScriptErrorText);
    const bool outOfMemory = std::strcmp(text, kNotEnoughMemory) == 0;
    const std::string key = outOfMemory || where.empty() ? cut : std::string("@") + where.c_str();
    ErrorState& errors = Errors();
    bool defer = false;
    {
        std::lock_guard lock(errors.mutex);
        Told* told = errors.Tell(key);
        if (told == nullptr)
            return;
        defer = errors.defer;
        if (defer) {
            nstd::string report("Script Runtime Error: ");
            report += cut.c_str();
            // Texts that name their place themselves (argument errors) keep theirs.
            if (!where.empty() && std::strstr(cut.c_str(), where.c_str()) == nullptr)
                report += nstd::string(" (") + where + ")";
            told->report = report;
            errors.queue.push_back(report);
        }
    }
    TESK_LOG << "[SCRIPT-ERR] : " << cut << '\n';
    if (gPreviousPrint != nullptr)
        gPreviousPrint(cut.c_str());
    if (!defer)
        tesk::ShowReport("Script Runtime Error", cut.c_str(), false);
}

void ScriptCompileErrorHook(const char* source, int line, int column, const char* message)
{
    char text[VM::kPrintBufferSize];
    std::snprintf(text, sizeof text, "%s line = (%d) column = (%d) : error %s", source ? source : "",
                  line, column, message ? message : "");
    ScriptOutputHook(text);
    ErrorState& errors = Errors();
    std::lock_guard lock(errors.mutex);
    if (!errors.defer)
        return;
    Told* told = errors.Tell(text);
    if (told == nullptr)
        return;
    told->report = nstd::string("Script Compile Error: ") + text;
    errors.queue.push_back(told->report);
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

std::vector<ScriptErrorCount> TakeScriptErrorCounts()
{
    ErrorState& errors = Errors();
    std::lock_guard lock(errors.mutex);
    std::vector<ScriptErrorCount> taken;
    for (const std::string& key : errors.recurred) {
        auto found = errors.told.find(key);
        if (found == errors.told.end())
            continue;
        found->second.countTaken = true;
        taken.push_back({found->second.report, found->second.count});
    }
    errors.recurred.clear();
    return taken;
}

void ForgetScriptErrors()
{
    std::lock_guard lock(Errors().mutex);
    Errors().told.clear();
    Errors().queue.clear();
    Errors().recurred.clear();
    gOutputLogged = 0;
}

} // namespace Sqwrap

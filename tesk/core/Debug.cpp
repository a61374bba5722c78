// The retail log, assertion and fatal-error reports, and the built-in message box.
#include "tesk/core/Debug.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "tesk/core/FixedTextStream.h"
#include "tesk/core/LogWatch.h"

namespace tesk {

unsigned char gDeveloperMode = 0;

namespace {

// Room of one log line; text beyond it is lost.
constexpr int kLineSize = 256;
// Room of a report message, "App: " included.
constexpr int kReportSize = 768;
constexpr char kReportPrefix[] = "App: ";
constexpr int kReportPrefixLength = 5;
// Reports show source files and expressions by their last characters only.
constexpr int kReportCut = 50;
// Scratch room for the file name and the expression while they are cut.
constexpr int kScratchSize = 1024;
// The log name buffer, and the room for the given name before ".log" is appended.
constexpr int kNameSize = 128;
constexpr int kNameKept = 123;
// Every ending through a report uses this exit code.
constexpr int kReportExitCode = 3;
constexpr char kDashes[] = "----------------";
// Lines written before the log first opens are kept up to this size and written when it
// opens: a start that fails early (a damaged package or properties file) still leaves them.
constexpr size_t kMaxEarlyBytes = 64 * 1024;

struct LogState
{
    std::mutex mutex;
    char name[kNameSize] = "app_retail.log";
    std::FILE* file = nullptr;
    int users = 0;
    int closeCount = 0;
    bool opened = false;
    bool keepEarly = false;
    std::string early;
    std::string appDataFolder;
    std::string watch;
    bool watchSeen = false;
};

LogState& Log()
{
    // Never destroyed: threads and exit-time destructors may still log.
    static LogState* state = new LogState;
    return *state;
}

struct PendingLine
{
    char text[kLineSize + 1] = {};
    FixedTextStream stream{text, sizeof text};
    const char* file = nullptr;
    int line = 0;
    ~PendingLine();
};

thread_local bool tPendingGone = false;

PendingLine& Pending()
{
    thread_local PendingLine pending;
    return pending;
}

void WriteBytes(LogState& log, const char* data, size_t count)
{
    if (!log.watch.empty() && !log.watchSeen && std::string_view(data, count).find(log.watch) != std::string_view::npos)
        log.watchSeen = true;
    if (log.file != nullptr && count > 0)
        std::fwrite(data, 1, count, log.file);
    else if (log.keepEarly && !log.opened)
        log.early.append(data, std::min(count, kMaxEarlyBytes - log.early.size()));
}

void ResetPending(PendingLine& pending)
{
    pending.stream.Reset();
    pending.file = nullptr;
    pending.line = 0;
}

void WriteOutPending(PendingLine& pending)
{
    size_t length = pending.stream.Length();
    // The engine's paths keep "\\" inside; every line shows them with "/", as the reports do,
    // so that they can be pasted into a shell.
    for (size_t i = 0; i < length; ++i)
        if (pending.text[i] == '\\')
            pending.text[i] = '/';
    if (length > 0) {
        LogState& log = Log();
        std::lock_guard lock(log.mutex);
        WriteBytes(log, pending.text, length);
    }
    ResetPending(pending);
}

PendingLine::~PendingLine()
{
    WriteOutPending(*this);
    tPendingGone = true;
}

std::ostream& DiscardStream()
{
    static std::ostream discard(nullptr);
    return discard;
}

bool IsWritableOrAbsent(const std::string& path)
{
    return access(path.c_str(), F_OK) != 0 || access(path.c_str(), W_OK) == 0;
}

std::string ExecutableFolder()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::FILE* OpenIn(const std::string& folder, const char* name, const char* mode)
{
    std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
    if (!IsWritableOrAbsent(path))
        return nullptr;
    return std::fopen(path.c_str(), mode);
}

std::FILE* OpenLogFile(LogState& log)
{
    // "e": the log is not inherited by child processes.
    const char* mode = log.closeCount == 0 ? "wbe" : "abe";
    std::FILE* file = nullptr;
    if (!log.appDataFolder.empty())
        file = OpenIn(log.appDataFolder, log.name, mode);
    if (file == nullptr) {
        std::string exeFolder = ExecutableFolder();
        if (!exeFolder.empty())
            file = OpenIn(exeFolder, log.name, mode);
    }
    if (file == nullptr)
        file = OpenIn(std::string(), log.name, mode);
    return file;
}

void SetLogName(LogState& log, const char* name)
{
    if (name == nullptr || name == log.name)
        return;
    size_t length = strnlen(name, kNameKept);
    std::memcpy(log.name, name, length);
    std::memcpy(log.name + length, ".log", 5);
}

// Holds the user taken by the first WriteLog until the process ends.
struct ExitRelease
{
    ~ExitRelease() { ReleaseLog(); }
};

void EnsureWriteLogOpen()
{
    static ExitRelease release = (OpenLog(nullptr), ExitRelease());
    (void)release;
}

int gPresetAnswer = 0;
MessageBoxHook gHook = nullptr;  // null: the built-in box

int BuiltInBox(const char* text, const char* caption, unsigned type)
{
    return ShowMessageBox(text, caption, type, nullptr);
}

bool DebuggerAttached()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}

void BreakIntoDebugger()
{
    if (DebuggerAttached())
        std::raise(SIGTRAP);
}

[[noreturn]] void EndThroughReport()
{
    // A report that ends the program before start-up opened the log opens it under the
    // built-in name, so the lines before it and the report are kept.
    bool waiting = false;
    {
        LogState& log = Log();
        std::lock_guard lock(log.mutex);
        waiting = log.keepEarly && !log.opened;
    }
    if (waiting)
        OpenLog(nullptr);
    FlushLog();
    std::fflush(nullptr);
    // No static destructors: other threads may still run when a report ends the program.
    std::_Exit(kReportExitCode);
}

void WriteReportToLog(const char* title, const char* message, size_t length)
{
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    WriteBytes(log, title, std::strlen(title));
    WriteBytes(log, kDashes, sizeof kDashes - 1);
    WriteBytes(log, "\n", 1);
    WriteBytes(log, message, length);
    WriteBytes(log, kDashes, sizeof kDashes - 1);
    WriteBytes(log, "\n", 1);
    if (log.file != nullptr)
        std::fflush(log.file);
}

void WriteCut(std::ostream& out, const char* label, const char* text)
{
    // Only the front that can be shown is read: a long text is not walked to its end.
    char scratch[kScratchSize];
    const std::size_t length = strnlen(text, sizeof scratch - 1);
    std::memcpy(scratch, text, length);
    scratch[length] = '\0';
    out << label << CutFront(scratch, kReportCut) << '\n';
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook previous = GetMessageBoxHook();
    gHook = hook == &BuiltInBox ? nullptr : hook;
    return previous;
}

MessageBoxHook GetMessageBoxHook()
{
    return gHook != nullptr ? gHook : &BuiltInBox;
}

void SetPresetMessageBoxAnswer(int answer)
{
    gPresetAnswer = answer;
}

int ShowMessageBox(const char* text, const char* caption, unsigned type, void* window)
{
    (void)window;
    // The answers each button set offers, its first button first.
    static constexpr int kButtons[][4] = {
        {kIdOk},                       // OK
        {kIdOk, kIdCancel},            // OK, Cancel
        {kIdAbort, kIdRetry, kIdIgnore},
    };
    const unsigned set = type & 0xF;
    const int* offered = kButtons[set < 3 ? set : 0];
    int answer = offered[0];
    for (int i = 0; i < 4 && offered[i] != 0; ++i)
        if (offered[i] == gPresetAnswer)
            answer = gPresetAnswer;
    if ((type & kMbUnlogged) != 0)
        return answer;
    std::fprintf(stderr, "%s\n%s\n", caption ? caption : "", text ? text : "");
    TESK_LOG << "Message box \"" << (caption ? caption : "") << "\" answered " << answer << '\n';
    return answer;
}

bool OpenLog(const char* name)
{
    LogState& log = Log();
    {
        std::lock_guard lock(log.mutex);
        ++log.users;
        if (log.file != nullptr)
            return true;
    }
    // The line in progress is dropped, unless lines before the opening are being kept.
    bool keep = false;
    {
        std::lock_guard lock(log.mutex);
        keep = log.keepEarly && !log.opened;
    }
    if (!tPendingGone) {
        if (keep)
            WriteOutPending(Pending());
        else
            ResetPending(Pending());
    }
    std::lock_guard lock(log.mutex);
    if (log.file != nullptr)
        return true;  // another thread opened it meanwhile
    SetLogName(log, name);
    log.file = OpenLogFile(log);
    if (log.file == nullptr)
        return false;
    if (!log.opened) {
        log.opened = true;
        WriteBytes(log, log.early.data(), log.early.size());
        log.early = std::string();
    }
    return true;
}

void ReleaseLog()
{
    LogState& log = Log();
    {
        std::lock_guard lock(log.mutex);
        if (log.users == 0)
            return;
        if (--log.users > 0)
            return;
    }
    CloseLog();
}

void CloseLog()
{
    if (!tPendingGone)
        WriteOutPending(Pending());
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    if (log.file == nullptr)
        return;
    std::fclose(log.file);
    log.file = nullptr;
    ++log.closeCount;
}

LogToken LogAt(const char* file, int line)
{
    if (tPendingGone)
        return {};
    PendingLine& pending = Pending();
    WriteOutPending(pending);
    pending.file = file;
    pending.line = line;
    return {};
}

std::ostream& LogStream(LogToken)
{
    if (tPendingGone)
        return DiscardStream();
    return Pending().stream;
}

int LogEnd()
{
    if (tPendingGone)
        return 0;
    PendingLine& pending = Pending();
    pending.stream.CStr();
    return int(pending.stream.Length());
}

void FlushLog()
{
    if (!tPendingGone)
        WriteOutPending(Pending());
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    if (log.file != nullptr)
        std::fflush(log.file);
}

void WriteLog(int count, const char* text)
{
    // The text is only read: a caller's buffer of exactly count bytes stays untouched.
    if (text == nullptr || count <= 0)
        return;
    EnsureWriteLogOpen();
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    WriteBytes(log, text, size_t(count));
}

void KeepLogLinesUntilOpen()
{
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    log.keepEarly = !log.opened;
}

void SetLogAppDataFolder(const char* folder)
{
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    log.appDataFolder = folder != nullptr ? folder : "";
}

void WatchLog(const std::string& text)
{
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    log.watch = text;
    log.watchSeen = false;
}

bool LogWatchSeen()
{
    // A thread's line is written out when its next one starts: the caller's own counts now.
    if (!tPendingGone)
        WriteOutPending(Pending());
    LogState& log = Log();
    std::lock_guard lock(log.mutex);
    return log.watchSeen;
}

const char* LogName()
{
    return Log().name;
}

const char* CutFront(char* text, int n)
{
    int length = int(std::strlen(text));
    if (length <= n)
        return text;
    char* tail = text + length - n;
    std::memcpy(tail, "...", 3);
    return tail;
}

int ShowReport(const char* title, const char* expression, bool developer, LogRoom logRoom)
{
    // A report whose room is counted is its caller's alone: the line this thread has in
    // progress goes to the log first, not into the report, which may not be logged.
    if (logRoom != nullptr && !tPendingGone)
        WriteOutPending(Pending());
    char message[kReportSize + 1];
    std::memcpy(message, kReportPrefix, kReportPrefixLength);
    FixedTextStream out(message + kReportPrefixLength, kReportSize - kReportPrefixLength + 1);
    out << LogName() << '\n';
    PendingLine* pending = tPendingGone ? nullptr : &Pending();
    if (pending != nullptr && pending->file != nullptr) {
        WriteCut(out, "File: ", pending->file);
        out << "Line: " << pending->line << "\n\n";
    }
    if (expression != nullptr && expression[0] != '\0') {
        WriteCut(out, "Expression: ", expression);
        out << '\n';
    }
    if (pending != nullptr) {
        if (LogEnd() > 0)
            out << pending->text << "   \n\n";
        ResetPending(*pending);
    }
    out.CStr();
    unsigned type = kMbIconError | kMbTaskModal | kMbSetForeground;
    if (developer)
        type |= kMbAbortRetryIgnore;
    const std::size_t length = kReportPrefixLength + out.Length();
    // The report, framed by its title and dashes, and the box's line with its answer.
    constexpr std::size_t kAnswerLine = sizeof "Message box \"\" answered 1\n" - 1;
    const std::size_t logged = std::strlen(title) + 2 * sizeof kDashes + length + std::strlen(title) + kAnswerLine;
    if (logRoom == nullptr || logRoom(logged))
        WriteReportToLog(title, message, length);
    else
        type |= kMbUnlogged;
    return GetMessageBoxHook()(message, title, type);
}

int AssertFailed(const char* expression, unsigned char* ignoreFlag)
{
    if (ignoreFlag != nullptr && std::atomic_ref(*ignoreFlag).load() != 0)
        return 0;
    int answer = ShowReport("Assertion Failed!", expression, gDeveloperMode != 0);
    switch (answer) {
    case kIdOk:
    case kIdAbort:
        EndThroughReport();
    case kIdRetry:
        BreakIntoDebugger();
        break;
    case kIdIgnore:
        if (ignoreFlag != nullptr)
            std::atomic_ref(*ignoreFlag).store(1);
        break;
    default:
        break;
    }
    return answer;
}

int FatalError(const char* text)
{
    int answer = ShowReport("Fatal Error!", text, false);
    switch (answer) {
    case kIdOk:
    case kIdAbort:
        EndThroughReport();
    case kIdRetry:
        BreakIntoDebugger();
        return answer;
    case kIdIgnore:
        return answer;
    default:
        std::abort();
    }
}

void ReportException(const std::exception& exception)
{
    TESK_LOG << exception.what() << '\n';
    LogEnd();
    AssertFailed("", nullptr);
}

} // namespace tesk

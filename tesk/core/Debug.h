// The retail log and the one reporting path for assertions and fatal errors.
#pragma once

#include <cstddef>
#include <exception>
#include <ostream>

namespace tesk {

// Developer mode gives assertion boxes Abort, Retry and Ignore instead of one OK button.
extern unsigned char gDeveloperMode;

// Message-box types and answers, numbered as the window layer numbers them.
enum MessageBoxType : unsigned {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbAbortRetryIgnore = 0x2,
    kMbIconError = 0x10,
    kMbTaskModal = 0x2000,
    kMbSetForeground = 0x10000,
    // The box, its text and its answer, leave no line in the log nor on stderr: the share of
    // the log its caller may fill is spent (a script's boxes count against its output's).
    kMbUnlogged = 0x80000000,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5 };

// Every message box of the engine goes through this hook; the window layer installs
// its own box and restores the previous hook when it goes away.
using MessageBoxHook = int (*)(const char* text, const char* caption, unsigned type);
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);  // returns the previous hook
MessageBoxHook GetMessageBoxHook();
// The built-in box answers at once: with this answer when the box offers it, else with
// its first button. 0 (the start value) always picks the first button.
void SetPresetMessageBoxAnswer(int answer);
// The built-in box: writes caption and text to stderr, logs one line, answers at once.
int ShowMessageBox(const char* text, const char* caption, unsigned type, void* window);

// Log. One file for the whole process; each thread keeps its own pending line, so
// lines written by loading threads never mix with those of the main thread.
struct LogToken {};

bool OpenLog(const char* name);  // true when the log is open afterwards
void ReleaseLog();
void CloseLog();
LogToken LogAt(const char* file, int line);
std::ostream& LogStream(LogToken token);
int LogEnd();
void FlushLog();
void WriteLog(int count, const char* text);
// Lines written from now until the log first opens are kept (up to 64 KB) and written
// when it opens, or when a report ends the program first (under the built-in name).
void KeepLogLinesUntilOpen();
// The application-data folder, tried first when the log is opened (empty: none).
void SetLogAppDataFolder(const char* folder);
// The log's file name ("app_retail.log" until a name is given).
const char* LogName();

// Reports.
int AssertFailed(const char* expression, unsigned char* ignoreFlag);
int FatalError(const char* text);
void ReportException(const std::exception& exception);
// With `logRoom`, the report is written to the log only when logRoom (its bytes) says there
// is room for them; else its box is shown unlogged (kMbUnlogged).
using LogRoom = bool (*)(std::size_t bytes);
int ShowReport(const char* title, const char* expression, bool developer, LogRoom logRoom = nullptr);
const char* CutFront(char* text, int n);

} // namespace tesk

// One log line: TESK_LOG << "text" << '\n';
#define TESK_LOG tesk::LogStream(tesk::LogAt(__FILE__, __LINE__))

// An assertion whose report shows the given expression text; the site keeps an
// ignore flag, so Ignore silences it for the rest of the run.
#define TESK_ASSERT_NAMED(cond, text)                                        \
    do {                                                                     \
        if (!(cond)) {                                                       \
            static unsigned char teskIgnoreSite = 0;                         \
            tesk::LogAt(__FILE__, __LINE__);                                 \
            tesk::LogEnd();                                                  \
            tesk::AssertFailed(text, &teskIgnoreSite);                       \
        }                                                                    \
    } while (0)

#define TESK_ASSERT(cond) TESK_ASSERT_NAMED(cond, #cond)

// An assertion with a message; msg is anything a stream takes: "a=" << a.
#define TESK_ASSERT_MSG(cond, msg)                                           \
    do {                                                                     \
        if (!(cond)) {                                                       \
            static unsigned char teskIgnoreSite = 0;                         \
            tesk::LogStream(tesk::LogAt(__FILE__, __LINE__)) << msg;         \
            tesk::LogEnd();                                                  \
            tesk::AssertFailed(#cond, &teskIgnoreSite);                      \
        }                                                                    \
    } while (0)

// A branch that must never run.
#define TESK_RTNEVER(msg) TESK_ASSERT_MSG_TEXT("RTNEVER", msg)
// A developer message shown through the assertion box.
#define TESK_MSGBOX(msg) TESK_ASSERT_MSG_TEXT("DBG_MSGBOX", msg)

#define TESK_ASSERT_MSG_TEXT(text, msg)                                      \
    do {                                                                     \
        static unsigned char teskIgnoreSite = 0;                             \
        tesk::LogStream(tesk::LogAt(__FILE__, __LINE__)) << msg;             \
        tesk::LogEnd();                                                      \
        tesk::AssertFailed(text, &teskIgnoreSite);                           \
    } while (0)

// A fatal error: reported with one button, then the process ends with exit code 3.
#define TESK_FATAL(msg)                                                      \
    do {                                                                     \
        tesk::LogStream(tesk::LogAt(__FILE__, __LINE__)) << msg << '\n';     \
        tesk::FatalError("DBG_FERR");                                        \
        tesk::LogEnd();                                                      \
    } while (0)

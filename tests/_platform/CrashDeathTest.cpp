// Faults in a child process that runs the crash reporter: on a worker thread, a stack
// overflow there, a double free inside the heap while another thread runs, and abort().
// Each leaves a report naming the fault and ends the process with the fault's signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// A probe that hangs (a report that deadlocks) is ended by this alarm and leaves no report.
constexpr unsigned kProbeSeconds = 20;

struct Outcome {
    int signal = 0;  // the signal that ended the probe, 0 when it exited
    std::string report;
};

// Runs the probe in a folder of its own, with a linker map there when one is given.
Outcome RunProbe(const std::string& what, const std::string& map = "")
{
    const fs::path folder = fs::temp_directory_path() / ("crash-probe-" + std::to_string(getpid()) + "-" + what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (!map.empty())
        std::ofstream(folder / "probe.map", std::ios::binary) << map;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        alarm(kProbeSeconds);
        // The probe's own complaint (the C library's, for the double free) is not wanted.
        freopen("/dev/null", "w", stderr);
        execl(TESK_CRASH_PROBE, "crash_probe", what.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    std::ifstream in(folder / "crash.txt", std::ios::binary);
    outcome.report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    return outcome;
}

// The thread named by the first line and the header's main thread.
std::string FaultThread(const std::string& report)
{
    const size_t at = report.find(" in thread ");
    return at == std::string::npos ? "" : report.substr(at + 11, report.find('\r', at) - at - 11);
}

std::string MainThread(const std::string& report)
{
    const size_t at = report.find("Primary ThreadId: ");
    return at == std::string::npos ? "?" : report.substr(at + 18, report.find('\r', at) - at - 18);
}

} // namespace

TEST(CrashDeathTest, EachFaultLeavesAReportNamingItAndEndsTheProcess)
{
    struct Case {
        const char* what;
        int signal;
        const char* firstLine;
        bool onMainThread;
    } cases[] = {
        {"thread-fault", SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ", false},
        {"thread-overflow", SIGSEGV, "Exception: Stack Overflow (code 0xc00000fd) at address ", false},
        {"double-free", SIGABRT, "Unknown exception: (code 0x40000015) at address ", true},
        {"abort", SIGABRT, "Unknown exception: (code 0x40000015) at address ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunProbe(c.what);
        EXPECT_EQ(outcome.signal, c.signal);
        const std::string& report = outcome.report;
        ASSERT_EQ(report.rfind(c.firstLine, 0), 0u) << report;
        EXPECT_NE(report.find("\r\nModule: "), std::string::npos);
        EXPECT_NE(report.find("\r\nLogical Address: 0"), std::string::npos);
        EXPECT_NE(report.find("\r\nProduct: Probe\r\nVersion:  v0.2189.alpha\r\n"), std::string::npos);
        EXPECT_EQ(report.back(), '\n');
        EXPECT_EQ(report.find('\0'), std::string::npos);
        EXPECT_EQ(FaultThread(report) == MainThread(report), c.onMainThread) << report;
    }
}

// With a linker map in the working folder, the report written from the fault handler names
// the map's symbols in place of segment and offset.
TEST(CrashDeathTest, ReportTakesSymbolsFromAMapFile)
{
    std::string map = " Address         Publics by Value              Rva+Base       Lib:Object\r\n";
    for (int segment = 1; segment <= 6; ++segment)
        map += " 000" + std::to_string(segment) + ":00000000       segment_" + std::to_string(segment) +
               "                  00401000 f   a.obj\r\n";
    const Outcome outcome = RunProbe("thread-fault", map);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_NE(outcome.report.find("\r\nLogical Address: segment_"), std::string::npos) << outcome.report;
    EXPECT_EQ(outcome.report.find(" 0002:"), std::string::npos) << outcome.report;
}

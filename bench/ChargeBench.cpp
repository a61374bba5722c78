// What the script budget buys: every native a game script can call and every instruction whose
// work grows with its data (the rows of the tests' natives' table), each run on inputs that lie
// in the processor's caches (32 KB texts, 2,048 elements) and on inputs far larger (32 MB
// texts, two million elements), and the ticks it was charged set against the processor time it
// took, beside a plain loop of script (a tick a backward jump) as the yardstick. A row's factor
// is what a second of its work earns over what a second of the loop earns, the loop run just
// before the row (the machine's speed changes over a run as other work comes and goes): above
// 1 its charge is above its work, below 1 its work above its charge. Best of several runs on
// each input.
// Prints a line per row and input, then the rows outside fourfold (in the caches) or eightfold
// (far larger) either way. Measures, asserts nothing: bench/charges.sh builds and runs it on the
// release build.
#include "Source/Script/NativeTableSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace nativetable;

// The inputs: in the caches, and far larger (texts of 32 MB).
constexpr int kCachedElements = 2048;
constexpr int kLargeElements = (32 << 20) / kBytesPerElement;
// How far from the loop's rate a row may lie on each.
constexpr double kCachedBand = 4.0;
constexpr double kLargeBand = 8.0;
// A call shorter than this is repeated in a loop until it takes about this long.
constexpr double kLeastSeconds = 2e-3;
constexpr SQInteger kMeasureBudget = SQInteger(1) << 50;

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Reading {
    SQInteger left;
    double seconds;
};
std::vector<Reading> gReadings;

SQInteger Meter(HSQUIRRELVM vm)
{
    gReadings.push_back({sq_getcallbudgetleft(vm), ThreadSeconds()});
    return 0;
}

struct Measured {
    double ticks = 0;
    double seconds = 1e9;
    int repeats = 1;
};

struct Line {
    std::string native;
    std::string call;
    const char* input;
    Measured m;
    double factor;
    bool out;
};

class ChargeBench : public NativeTableTest {
protected:
    void SetUp() override
    {
        NativeTableTest::SetUp();
        if (HasFatalFailure())
            return;
        HSQUIRRELVM vm = Sqwrap::GetScriptVM()->Handle();
        // Inputs of 32 MB, several of them, past the game's bound of a script machine's memory.
        sq_setmemorylimit(vm, 0);
        sq_pushroottable(vm);
        sq_pushstring(vm, "meter", -1);
        sq_newclosure(vm, Meter, 0);
        sq_newslot(vm, -3, SQFalse);
        sq_pop(vm, 1);
    }

    // The ticks and the least processor time of the call (repeated `repeats` times in a loop) on
    // the input set over the runs, each on a fresh setup; the meter's own charge and time out.
    Measured Measure(const std::string& setupText, const std::string& callText, int set, int runs, int repeats)
    {
        Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
        Sqwrap::Function setup = Compile(setupText);
        const std::string body = "try { " + callText + "; } catch (e) {}";
        Sqwrap::Function call = Compile(
            repeats == 1 ? "meter(); " + body + " meter();"
                         : "meter(); for (local i = 0; i < " + std::to_string(repeats) + "; ++i) { " + body + " } meter();");
        Measured best;
        best.repeats = repeats;
        if (call.IsNull()) {
            std::fprintf(stderr, "does not compile: %s\n", callText.c_str());
            return best;
        }
        for (int run = 0; run < runs; ++run) {
            if (selects[set].PushCall())
                selects[set].Call(0);
            if (setup.PushCall())
                setup.Call(0);
            gReadings.clear();
            vm.SetCallBudget(kMeasureBudget);
            if (call.PushCall())
                call.Call(0);
            vm.SetCallBudget(0);
            if (gReadings.size() != 2)
                return best;
            const double seconds = gReadings[1].seconds - gReadings[0].seconds - meter.seconds;
            if (seconds < best.seconds) {
                best.seconds = std::max(seconds, 1e-9);
                best.ticks = double(gReadings[0].left - gReadings[1].left) - meter.ticks;
            }
        }
        scripttest::Errors().clear();
        return best;
    }

    // The row's call, repeated when one call is too short to time.
    Measured MeasureRow(const Row& row, int set, int runs)
    {
        Measured m = Measure(row.setup, row.call, set, runs, 1);
        if (m.seconds < kLeastSeconds) {
            const int repeats = int(std::min(1e6, std::max(2.0, kLeastSeconds / std::max(m.seconds, 1e-7))));
            m = Measure(row.setup, row.call, set, runs, repeats);
        }
        return m;
    }

    // Ticks a second of a plain loop earns, at best.
    double LoopRate()
    {
        meter = {0, 0};
        meter = Measure("", "", 0, 9, 1);
        const Measured loop = Measure("", "for (local i = 0; i < 2000000; ++i) {}", 0, 7, 1);
        return loop.ticks / loop.seconds;
    }

    // The same, measured beside a row: the machine is shared, and its speed changes over a run
    // as other work comes and goes, so each row is set against a loop run just before it.
    double LoopRateBeside(int set, int runs)
    {
        const Measured loop = Measure("", "for (local i = 0; i < 200000; ++i) {}", set, std::max(runs, 3), 1);
        return loop.ticks / loop.seconds;
    }

    void Table(const Row* rows, size_t count, int runs)
    {
        static const char* const kInputNames[] = {"in the caches", "32 MB"};
        static const double kBands[] = {kCachedBand, kLargeBand};
        // TESK_CHARGE_ROWS: a regular expression; only the rows whose name it finds are measured.
        const char* pick = std::getenv("TESK_CHARGE_ROWS");
        const std::regex picked(pick != nullptr ? pick : "");
        for (size_t i = 0; i < count; ++i) {
            if (pick != nullptr && !std::regex_search(rows[i].native, picked))
                continue;
            for (int set = 0; set < 2; ++set) {
                const double beside = LoopRateBeside(set, runs);
                const Measured m = MeasureRow(rows[i], set, runs);
                const double factor = m.ticks / m.seconds / beside;
                const bool out = factor > kBands[set] || factor < 1.0 / kBands[set];
                lines.push_back({rows[i].native, rows[i].call, kInputNames[set], m, factor, out});
                std::printf("%-34s %-14s %12.0f ticks %11.4f ms %7d x  %8.2f  10M ticks: %8.4f s  loop: %8.4f s%s\n",
                            rows[i].native, kInputNames[set], m.ticks / m.repeats, m.seconds * 1e3 / m.repeats,
                            m.repeats, factor, 1e7 / std::max(m.ticks / m.seconds, 1e-9), 1e7 / beside,
                            out ? "  OUT" : "");
                std::fflush(stdout);
            }
        }
    }

    void Summary()
    {
        std::printf("\nOutside fourfold (in the caches) or eightfold (32 MB) either way of the loop's rate:\n");
        int outside = 0;
        for (const Line& line : lines)
            if (line.out) {
                ++outside;
                std::printf("  %-34s %-14s %8.2f  (%s)\n", line.native.c_str(), line.input, line.factor, line.call.c_str());
            }
        std::printf("%d of %zu\n", outside, lines.size());
    }

    Measured meter{0, 0};
    double loopRate = 0;
    std::vector<Line> lines;
};

int Runs()
{
    const char* runs = std::getenv("TESK_CHARGE_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

TEST_F(ChargeBench, WhatTheBudgetBuys)
{
    // The rows' inputs, and the shapes the instructions work on.
    const std::string shapes = kShapes;
    NativeTableTest::MakeInputs({kCachedElements, kLargeElements}, {shapes, shapes});
    scripttest::Errors().clear();
    loopRate = LoopRate();
    std::printf("a plain loop: %.0f ticks a second (10 million ticks in %.3f s)\n\n", loopRate, 1e7 / loopRate);
    std::printf("%-34s %-14s %18s %14s %9s  %8s\n", "native or instruction", "input", "ticks a call", "a call",
                "repeats", "factor");
    const char* only = std::getenv("TESK_CHARGE_ONLY");
    if (only == nullptr || std::string(only) != "instructions")
        Table(kRows, std::size(kRows), Runs());
    if (only == nullptr || std::string(only) != "natives")
        Table(kInstructions, std::size(kInstructions), Runs());
    Summary();
}

} // namespace

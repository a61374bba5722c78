// Every native a game script can call, from the library and from the game, does work that grows
// no faster than its input: each runs on an input and on one eight times larger, and its
// processor time may grow some twentyfold at most (a quadratic one grows sixty-fourfold). The
// natives are found where they are registered, so that a native added without a row here fails.
#include "NativeTableSupport.h"

namespace {

using namespace nativetable;

// A linear native grows eightfold, a quadratic one sixty-fourfold; the margin up to some
// twentyfold covers the caches, fresh pages and a busy machine.
constexpr double kMostGrowth = 24.0;
constexpr int kRuns = 3;
// Less processor time than this on the smaller input counts as this much.
constexpr double kLeastMeasured = 100e-6;

class NativeGrowthTest : public NativeTableTest {
protected:
    // The least processor time of the row's call on each input over a few runs, each on a fresh
    // setup; the runs on the two inputs take turns, so that both meet the machine as busy.
    std::array<double, 2> Measure(const Row& row)
    {
        Sqwrap::Function setup = Compile(row.setup);
        Sqwrap::Function call = Compile(std::string(row.call) + ";");
        EXPECT_FALSE(call.IsNull()) << row.native;
        std::array<double, 2> best{1e9, 1e9};
        for (int run = 0; run < kRuns; ++run) {
            for (int size = 0; size < 2; ++size) {
                if (selects[size].PushCall())
                    selects[size].Call(0);
                if (setup.PushCall())
                    setup.Call(0);
                if (!call.PushCall())
                    return {0.0, 0.0};
                const double start = ThreadSeconds();
                call.Call(0);
                best[size] = std::min(best[size], ThreadSeconds() - start);
            }
        }
        return best;
    }
    void MakeInputs() { NativeTableTest::MakeInputs({kElements, kElements * kScale}, {"", ""}); }
};

TEST_F(NativeGrowthTest, EveryRegisteredNativeHasARow)
{
    std::set<std::string> rows;
    for (const Row& row : kRows)
        rows.insert(row.native);
    std::string missing;
    for (const auto& [closure, names] : RegisteredNatives(Sqwrap::GetScriptVM()->Handle())) {
        const bool covered = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return rows.count(n) > 0; });
        if (!covered)
            missing += " " + *names.begin();
    }
    EXPECT_EQ(missing, "") << "natives without a row in the growth table";
}

TEST_F(NativeGrowthTest, NoNativesWorkGrowsFasterThanItsInput)
{
    MakeInputs();
    for (const Row& row : kRows) {
        // A call that takes less than a tenth of a millisecond on the smaller input does not grow
        // with it (a quadratic one takes far longer on thousands of elements): what it takes on
        // the larger is the allocator's fresh pages. A run that the machine slowed is measured
        // again.
        std::array<double, 2> best{1e9, 1e9};
        double growth = 0.0;
        for (int attempt = 0; attempt < 3 && (attempt == 0 || growth > kMostGrowth); ++attempt) {
            const std::array<double, 2> times = Measure(row);
            best = {std::min(best[0], times[0]), std::min(best[1], times[1])};
            growth = best[1] / std::max(best[0], kLeastMeasured);
        }
        EXPECT_LE(growth, kMostGrowth) << row.native << " (" << row.call << "): " << best[0] * 1e3
                                       << " ms on the input, " << best[1] * 1e3 << " ms on one eight times larger";
        scripttest::Errors().clear();
    }
}

// A path of megabytes, as a content author may build by mistake: the normalizer walks it once,
// and the budget sees that walk, so that a loop of such calls is stopped within a second.
TEST_F(NativeGrowthTest, ANormalizedPathOfMegabytesIsWalkedOnceAndCharged)
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    script->Run("::Path <- function(n) { local s = \"ab/c/../d/\"; while (s.len() < n) s += s; return s.slice(0, n); };"
                "::big <- Path(4 << 20); ::mb <- Path(1 << 20); ::n <- 0;");
    vm.SetCallDeadline(Sqwrap::VM::kCallDeadlineMs);
    double start = ThreadSeconds();
    EXPECT_GT(script->Int("VFS.Normalize(::big, ::big).len()"), 4 << 20);
    EXPECT_LT(ThreadSeconds() - start, 1.0) << "one call on a 4 MB path";
    EXPECT_TRUE(scripttest::Errors().empty());

    constexpr SQInteger kBudget = 1'000'000;
    // The arguments' copies, and the normalizer's four copies of them.
    constexpr SQInteger kPerCall = 5 * (2 << 20) / SQ_WORK_BYTES_PER_TICK;
    vm.SetCallBudget(kBudget);
    start = ThreadSeconds();
    script->Run("while (true) { ++::n; VFS.Normalize(::mb, ::mb); }");
    const double seconds = ThreadSeconds() - start;
    vm.SetCallBudget(0);
    ASSERT_EQ(scripttest::Errors().size(), 1u);
    EXPECT_NE(scripttest::Errors()[0].find("its budget of instructions"), std::string::npos) << scripttest::Errors()[0];
    EXPECT_LT(seconds, 1.0);
    EXPECT_LE(script->Int("::n"), kBudget / kPerCall + 1) << "the walk over the path was charged less";
}

} // namespace

// What the budget charges for a native, a library function or an instruction whose work depends on
// its data follows that work: every row of the natives' table, and every instruction whose work
// grows with its data, runs on an input, on one eight times larger and on one made to collide (long
// texts of one length with a long common start, keys that share a chain, a cleared table), and the
// ticks it was charged are set against the processor time it took. A second of any such work must
// earn about what a second of a plain loop of script earns: less than a sixteenth of it is work
// the budget does not see (a freeze), more than sixteen times it a charge far above the work (an
// ordinary script stopped early). Under the sanitizers the loop slows far more than the copies,
// compares and searches of the C library, which they check once a call: the band's upper side is
// wider there. The charges of a rebuilt table's moved keys and of fresh pages are a few times
// their work's share, which the band cannot see: the budget tests count them.
#include "NativeTableSupport.h"
#include "SanitizedBuild.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace nativetable;

using scripttest::kSanitized;

// About sixteenfold either way of a plain loop.
constexpr double kBand = 16.0;
// The sanitizers slow the interpreter's loop some five- to tenfold, and the C library's copies,
// compares and searches, which they check once a call, hardly: work made of those earns that much
// more there than in the game's build.
constexpr double kSanitizedHeadroom = kSanitized ? 10.0 : 1.0;

// Charges known to stay above their work on inputs in the processor's caches, each with why; each
// row may earn up to its own bound, and still fails past it or below the band.
struct Allowance {
    const char* native;
    double most;
    const char* why;
};
const Allowance kAllowances[] = {
    {"array.append", 256, "an array grown by realloc is charged as a copy of its values in one block, which the "
                          "sanitizers' allocators and the heap make, but the system's large blocks move by their "
                          "pages"},
    {"array.push", 256, "as array.append"},
    {"a text doubled (fresh pages)", 128, "a long text's block is charged four times its bytes as fresh pages, though the "
                                          "allocator may hand out pages it has used before (then its copy is some "
                                          "twentyfold its cost); the budget tests count the charge"},
    {"two texts joined", 128, "as a text doubled"},
    {"blob.constructor", 64, "a blob's zeroed storage is charged as bytes made; the system may hand out zeroed pages "
                             "it touches only when they are used"},
    {"Gui.Props.find", 1024, "a text argument is charged for the copy a native may make of it; a lookup reads "
                             "only as far as the names it compares"},
    {"VFS.Reader.enterSection", 1024, "as Gui.Props.find"},
    {"VFS.Reader.attrib", 1024, "as Gui.Props.find"},
    {"VFS.Reader.tag", 1024, "as Gui.Props.find"},
};

double MostFor(const char* native)
{
    for (const Allowance& a : kAllowances)
        if (std::string(a.native) == native)
            return a.most * kSanitizedHeadroom;
    return kBand * kSanitizedHeadroom;
}
constexpr int kAttempts = 3;
// Work of less than this much processor time, charged less than a plain loop earns in it, is too
// small to judge by a thread's clock.
constexpr double kLeastSeconds = 300e-6;
// The budget of the measured calls: far beyond any row.
constexpr SQInteger kMeasureBudget = SQInteger(1) << 40;

// The colliding input: the texts are pieces of one length (64 bytes, a long common start, then a
// number) joined by the letter the rows split at; the table's keys are small integers 512 apart,
// which share one chain of its 512 nodes.
constexpr const char* kColliding = R"(
::PAD <- "";
while (::PAD.len() < 54) ::PAD += "x";
::Piece <- function(i) { return ::PAD + format("%06d", i) + ".png"; };
::S <- "";
for (local i = 0; ::S.len() < ::B; ++i) ::S += ::Piece(i) + "c";
::A <- split(::S, "c");
::AR <- [this];
::AR.extend(::A);
::T <- {};
for (local i = -128; i < 127; ++i) ::T[i * 512] <- i;
)";

// Made for every input: a table whose keys share one chain, a table cleared of its keys, a chain of
// delegates whose last holds a member and a metamethod, a long line of base classes.
constexpr const char* kShapes = R"(
::CH <- {};
for (local i = -128; i < 127; ++i) ::CH[i * 512] <- i;
::E <- Tab(::N * 2);
::E.clear();
::DEEP <- { x = 1, _add = function(o) { return 1; } };
for (local i = 0; i < 999; ++i) { local d = {}; d.setdelegate(::DEEP); ::DEEP = d; }
::BASE <- class {};
::TOP <- ::BASE;
for (local i = 0; i < 999; ++i) ::TOP = class extends ::TOP {};
::INST <- ::TOP();
::PIECES <- split(::S, "c");
::KEYED <- {};
foreach (p in ::PIECES) ::KEYED[p] <- 1;
::ONE <- ::PIECES[::PIECES.len() / 2];
::SL <- ::S.slice(1);
)";

// The interpreter's own operations whose work grows with their data, and natives on the shapes of
// ordinary scripts: a name found early in a short list, a text read token by token.
// clang-format off
const Row kInstructions[] = {
    {"array.find", "::FOUR <- [\"lamp\", \"key\", \"map\", \"rope\"];", "for (local i = 0; i < 4096; ++i) ::FOUR.find(\"map\")"},
    {"string.find", "", "local at = 0; for (local i = 0; i < 4096; ++i) at = ::S.find(\"a\", at) + 1"},
    {"a lookup along a table's chain", "", "for (local i = 0; i < 64; ++i) ((-128 * 512) in ::CH)"},
    {"a new key along a table's chain", "::c <- clone ::CH; ::c.rawdelete(126 * 512);", "::c[126 * 512] <- 1"},
    {"a table rebuilt as it grows (fraction keys)", "", "local t = {}, f = 0.5; for (local i = 0; i < ::N * 2; ++i) { t[f] <- 1; f += 0.00001; }"},
    {"a table rebuilt as it shrinks", "::t <- clone ::T;", "foreach (k, v in ::T) delete ::t[k]"},
    {"a metamethod along a delegate chain", "", "for (local i = 0; i < 64; ++i) ::DEEP + 1"},
    {"a member along a delegate chain", "", "for (local i = 0; i < 64; ++i) ::DEEP.x"},
    {"instanceof along a line of bases", "", "for (local i = 0; i < 64; ++i) ::INST instanceof ::BASE"},
    {"foreach over a table", "", "foreach (k, v in ::T) {}"},
    {"foreach over a cleared table", "", "for (local i = 0; i < 64; ++i) foreach (k, v in ::E) {}"},
    {"foreach over an array", "", "foreach (v in ::A) {}"},
    {"a text doubled (fresh pages)", "", "local s = \"ab\"; while (s.len() < ::B * 8) s += s;"},
    {"a text appended to", "", "local s = \"\"; for (local i = 0; i < ::N; ++i) s += \"abcdefgh\";"},
    {"two texts joined", "", "::S + ::S"},
    {"a text made that exists", "", "for (local i = 0; i < 8; ++i) ::S.slice(1)"},
    {"long texts made anew", "", "foreach (p in ::PIECES) p + \"!\""},
    {"long text keys looked up", "", "foreach (p in ::PIECES) (p in ::KEYED)"},
    {"texts compared", "", "for (local i = 0; i < 8; ++i) ::S < ::SL"},
    {"an array grown", "", "local a = []; for (local i = 0; i < ::N; ++i) a.append(i);"},
    {"an array made large (fresh pages)", "", "local a = []; a.resize(::N * 16);"},
    {"a table cloned", "", "clone ::T"},
    {"an array cloned", "", "clone ::A"},
};
// clang-format on

// What the meter saw: the budget left and the thread's processor time at each of its calls.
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
};

class ChargeCalibrationTest : public NativeTableTest {
protected:
    void SetUp() override
    {
        NativeTableTest::SetUp();
        if (HasFatalFailure())
            return;
        HSQUIRRELVM vm = Sqwrap::GetScriptVM()->Handle();
        sq_pushroottable(vm);
        sq_pushstring(vm, "meter", -1);
        sq_newclosure(vm, Meter, 0);
        sq_newslot(vm, -3, SQFalse);
        sq_pop(vm, 1);
    }

    // The ticks the call was charged and the least processor time it took over the runs, on the
    // input set, each run on a fresh setup; the meter's own charge and time taken out.
    Measured Measure(const std::string& setupText, const std::string& callText, int set, int runs)
    {
        Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
        Sqwrap::Function setup = Compile(setupText);
        // A call that fails on this input (a widget's text past its bound) measures its refusal.
        Sqwrap::Function call = Compile("meter(); try { " + callText + "; } catch (e) {} meter();");
        EXPECT_FALSE(call.IsNull()) << callText;
        Measured best;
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
            if (gReadings.size() != 2) {
                ADD_FAILURE() << callText << ": the meter was not read on both sides of the call";
                return {};
            }
            const double seconds = gReadings[1].seconds - gReadings[0].seconds - meter.seconds;
            if (seconds < best.seconds)
                best = {double(gReadings[0].left - gReadings[1].left) - meter.ticks, seconds};
        }
        return best;
    }

    // Ticks a second of a plain loop of script earns, at best.
    double LoopRate()
    {
        meter = {0, 0};
        meter = Measure("", "", 0, 5);
        const Measured loop = Measure("", "for (local i = 0; i < 1000000; ++i) {}", 0, 5);
        return loop.ticks / loop.seconds;
    }

    // How far from the loop's rate the row's work earns, as a factor above 1 (too much charged) or
    // below 1 (too little); 1 when too small to judge. A row out of the band is measured again.
    double Judge(const std::string& setupText, const std::string& callText, int set, double most, Measured& seen)
    {
        double factor = 1.0;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            const Measured m = Measure(setupText, callText, set, 1);
            if (m.seconds < seen.seconds)
                seen = m;
            const double least = loopRate * kLeastSeconds;
            if (seen.seconds < kLeastSeconds && seen.ticks < least)
                return 1.0;
            // A busy moment may have slowed the loop when it was measured: its best rate so far.
            if (attempt > 0)
                loopRate = std::max(loopRate, LoopRate());
            factor = seen.ticks / std::max(seen.seconds, 1e-7) / loopRate;
            if (factor <= most && factor >= 1.0 / kBand)
                return factor;
        }
        return factor;
    }

    void MakeInputs()
    {
        const std::string shapes = kShapes;
        NativeTableTest::MakeInputs({kElements, kElements * kScale, kElements},
                                    {shapes, shapes, std::string(kColliding) + shapes});
        scripttest::Errors().clear();
    }

    // Every row's factor on every input; fails on one out of the band.
    void ExpectInBand(const Row* rows, size_t count)
    {
        static const char* const kSets[] = {"the input", "one eight times larger", "the colliding one"};
        for (size_t i = 0; i < count; ++i) {
            const Row& row = rows[i];
            for (int set = 0; set < kInputSets; ++set) {
                Measured seen;
                const double most = MostFor(row.native);
                const double factor = Judge(row.setup, row.call, set, most, seen);
                EXPECT_TRUE(factor <= most && factor >= 1.0 / kBand)
                    << row.native << " (" << row.call << ") on " << kSets[set] << ": " << seen.ticks << " ticks in "
                    << seen.seconds * 1e3 << " ms, " << factor << " times what a plain loop earns ("
                    << (factor > 1 ? "charged far above its work" : "work far above its charge") << ")";
                if (std::getenv("TESK_CALIBRATION_PRINT") != nullptr)
                    std::printf("%-40s %-26s %12.0f ticks %10.3f ms %8.2f\n", row.native, kSets[set], seen.ticks,
                                seen.seconds * 1e3, factor);
                scripttest::Errors().clear();
            }
        }
    }

    Measured meter{0, 0};
    double loopRate = 0;
};

TEST_F(ChargeCalibrationTest, EveryNativeIsChargedWhatItsWorkCosts)
{
    MakeInputs();
    loopRate = LoopRate();
    ASSERT_GT(loopRate, 0);
    if (std::getenv("TESK_CALIBRATION_PRINT") != nullptr)
        std::printf("a plain loop: %.0f ticks a second\n", loopRate);
    ExpectInBand(kRows, std::size(kRows));
}

TEST_F(ChargeCalibrationTest, EveryInstructionWhoseWorkGrowsIsChargedWhatItCosts)
{
    MakeInputs();
    loopRate = LoopRate();
    ASSERT_GT(loopRate, 0);
    ExpectInBand(kInstructions, std::size(kInstructions));
}

} // namespace

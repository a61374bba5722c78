// What the budget charges for a native, or for an instruction whose work depends on its data,
// follows that work: every native a game script can call, and every instruction whose work grows
// with its data, runs on an input and on one eight times larger, and the ticks it was charged are
// set against its work's own measure (the bytes it reads, copies or makes, the elements it visits,
// the steps of a chain it walks), which each row states. The natives are found where they are
// registered, so that a native added without a row fails. No clock is read: the ticks are the
// same on any machine and under any sanitizer. Natives whose work has no bound of its own charge
// it as they go, in parts, so that a small budget stops them within a part of their work.
#include "NativeTableSupport.h"
#include "sqwrap/ScriptOutput.h"
#include "sqwrap/WorkCharge.h"

#include <cmath>

namespace {

using namespace nativetable;

// The charge of the work the larger input adds over the smaller, set against what that work
// measures: no less than this much of it (less is work the budget does not see)...
constexpr double kLeast = 0.75;
// ...and no more than this much (more is a charge above the work: an estimate, fresh pages
// charged several times, a copy in one block charged a byte at a time).
constexpr double kMost = 1.5;
// Work that does not grow with the input: the larger input may cost this many ticks more at most
// (a text's hash, a table's slot found a step further along).
constexpr double kFlat = 64;
// The budget of the measured calls: far beyond any row.
constexpr SQInteger kMeasureBudget = SQInteger(1) << 40;

// What the meter saw: the budget left at each of its calls.
std::vector<SQInteger> gReadings;
// ...and the pages the system had handed out afresh by then.
std::vector<SQInteger> gPages;

SQInteger Meter(HSQUIRRELVM vm)
{
    gPages.push_back(sq_getfreshpages(vm));
    // The pages the system handed out afresh are charged as they come, whatever the work; they
    // depend on the allocator's state, so the reading leaves them out.
    gReadings.push_back(sq_getcallbudgetleft(vm) + sq_getfreshpages(vm) * SQ_WORK_TICKS_PER_FRESH_PAGE);
    return 0;
}

struct Charge {
    double ticks = 0;
    double work = 0;
};

class NativeGrowthTest : public NativeTableTest {
protected:
    // The ticks the call was charged on the input set (the meter's own charge taken out), and the
    // work the row states for it (its measure taken after the call).
    Charge Measure(const Row& row, int set)
    {
        Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
        Sqwrap::Function setup = Compile(row.setup);
        Sqwrap::Function work = Compile(std::string("return (") + row.work + ").tofloat();");
        // A call that fails on this input (a widget's text past its bound) is charged its refusal.
        Sqwrap::Function call = Compile(std::string("meter(); try { ") + row.call + "; } catch (e) {} meter();");
        EXPECT_FALSE(call.IsNull()) << row.call;
        EXPECT_FALSE(work.IsNull()) << row.work;
        if (selects[set].PushCall())
            selects[set].Call(0);
        if (setup.PushCall())
            setup.Call(0);
        Charge charge;
        gReadings.clear();
        gPages.clear();
        vm.SetCallBudget(kMeasureBudget);
        if (call.PushCall())
            call.Call(0);
        vm.SetCallBudget(0);
        if (work.PushCall()) {
            Sqwrap::Object value = work.Call(0);
            if (sq_isnumeric(value.Handle()))
                charge.work = sq_objtofloat(&value.Handle());
        }
        if (gReadings.size() != 2) {
            ADD_FAILURE() << row.call << ": the meter was not read on both sides of the call";
            return charge;
        }
        charge.ticks = double(gReadings[0] - gReadings[1]) - meterTicks;
        return charge;
    }

    void MakeInputs(const std::string& extra = "")
    {
        HSQUIRRELVM vm = Sqwrap::GetScriptVM()->Handle();
        sq_pushroottable(vm);
        sq_pushstring(vm, "meter", -1);
        sq_newclosure(vm, Meter, 0);
        sq_newslot(vm, -3, SQFalse);
        sq_pop(vm, 1);
        NativeTableTest::MakeInputs({kElements, kElements * kScale}, {extra, extra});
        scripttest::Errors().clear();
        // The meter's own charge: a native's call.
        meterTicks = 0;
        meterTicks = Measure({"the meter", "", ""}, 0).ticks;
    }

    // Every row on both inputs: the ticks follow the work the row states.
    void ExpectChargedTheirWork(const Row* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            const Row& row = rows[i];
            const Charge small = Measure(row, 0);
            const Charge large = Measure(row, 1);
            std::ostringstream seen;
            seen << row.native << " (" << row.call << "): charged " << small.ticks << " ticks for work of " << small.work
                 << ", " << large.ticks << " for work of " << large.work << " on an input eight times larger";
            if (large.work <= small.work) {
                EXPECT_LE(large.ticks - small.ticks, kFlat) << seen.str() << ": work that does not grow was charged more";
            } else {
                const double share = (large.ticks - small.ticks) / (large.work - small.work);
                EXPECT_GE(share, kLeast) << seen.str() << ": " << share << " of the added work charged";
                EXPECT_LE(share, kMost) << seen.str() << ": " << share << " of the added work charged";
                EXPECT_GE(large.ticks, kLeast * large.work) << seen.str() << ": charged less than its work";
            }
            scripttest::Errors().clear();
        }
    }

    double meterTicks = 0;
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
    EXPECT_EQ(missing, "") << "natives without a row in the natives' table";
}

TEST_F(NativeGrowthTest, EveryNativeIsChargedItsWork)
{
    MakeInputs();
    ExpectChargedTheirWork(kRows, std::size(kRows));
}

TEST_F(NativeGrowthTest, EveryInstructionWhoseWorkGrowsIsChargedItsWork)
{
    MakeInputs(kShapes);
    ExpectChargedTheirWork(kInstructions, std::size(kInstructions));
}

// Work far past a small budget: a native charges it as it goes, so the budget stops it within a
// part of its work; an estimate charged before the work, or a charge made after it, lands whole
// past the budget.
struct Long {
    const char* native;
    const char* call;
};
// clang-format off
const Long kLong[] = {
    {"escape", "escape(::BIG)"},
    {"format", "format(\"%s|%s\", ::BIG, ::BIG)"},
    {"string.tolower", "::BIG.tolower()"},
    {"string.toupper", "::BIG.toupper()"},
    {"string.find", "::BIG.find(\"zz\")"},
    {"strip", "strip(::SPACE)"},
    {"lstrip", "lstrip(::SPACE)"},
    {"rstrip", "rstrip(::SPACE)"},
    {"split", "split(::BIG, \"c\")"},
    {"print", "print(::BIG)"},
    {"regexp.constructor", "regexp(::BIG)"},
    {"regexp.search", "::RXS.search(::BIG)"},
    {"regexp.capture", "::RXS.capture(::BIG)"},
    {"array.find", "::ARR.find(-1)"},
    {"array.sort", "::ARR.sort()"},
    {"collectgarbage", "collectgarbage()"},
    {"Script.Level_Board.drawImage", "::reef.level.drawImage(::PATHS, Vec3(0, 0, 0))"},
    {"VFS.Normalize", "VFS.Normalize(::PATHS, ::PATHS)"},
};
// clang-format on
// The budget of the stopped calls, and how far past it a part of the work may take one.
constexpr SQInteger kSmallBudget = 20000;
constexpr SQInteger kMostPast = 65536;

TEST_F(NativeGrowthTest, ALongNativeIsChargedAsItGoes)
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    // Texts of 8 MB (half a million ticks read a byte at a time), an array of a million
    // elements, a heap of a quarter of a million small arrays, each holding the one before.
    script->Run(R"(
::BIG <- "abcdefgh"; while (::BIG.len() < (8 << 20)) ::BIG += ::BIG;
::SPACE <- " \t"; while (::SPACE.len() < (8 << 20)) ::SPACE += ::SPACE;
::PATHS <- "ab/c/../d/"; while (::PATHS.len() < (8 << 20)) ::PATHS += ::PATHS;
::RXS <- regexp("a[b-d]+h");
::ARR <- array(1 << 20, 0); foreach (i, _ in ::ARR) ::ARR[i] = (i * 7919) % 1000003;
::HEAP <- null; for (local i = 0; i < (1 << 18); ++i) ::HEAP = [::HEAP, i];
)");
    ASSERT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
    HSQUIRRELVM v = vm.Handle();
    for (const Long& row : kLong) {
        scripttest::Errors().clear();
        // Called on the machine itself, so that the budget's stop is read before the host
        // resets it.
        const std::string text = std::string(row.call) + ";";
        const SQInteger top = sq_gettop(v);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text.c_str(), SQInteger(text.size()), "long", SQTrue))) << text;
        sq_pushroottable(v);
        sq_setcallbudget(v, kSmallBudget);
        sq_call(v, 1, SQFalse, SQTrue);
        // The pages the system handed out afresh are charged as the thread takes them, in the
        // pieces it takes them in: under the sanitizers a long block's whole shadow is written
        // when it is allocated, and a block copied in one move takes its pages at once, so the
        // page charge comes in pieces no native can part. What the check reads is the work's.
        const SQInteger past = sq_getcallbudgetpast(v) - sq_getfreshpages(v) * SQ_WORK_TICKS_PER_FRESH_PAGE;
        const bool stopped = sq_callbudgetspent(v);
        sq_setcallbudget(v, 0);
        sq_settop(v, top);
        EXPECT_TRUE(stopped) << row.native << " (" << row.call << "): not stopped by a budget of " << kSmallBudget;
        EXPECT_LE(past, kMostPast) << row.native << " (" << row.call << "): charged " << past
                                   << " ticks past its budget at once (a charge of the whole work before or after it)";
    }
    scripttest::Errors().clear();
}

// A path of megabytes, as a content author may build by mistake: the normalizer walks it once,
// and the budget sees that walk, so that a loop of such calls is stopped after as many calls as
// the walks' bytes allow.
TEST_F(NativeGrowthTest, ANormalizedPathOfMegabytesIsWalkedOnceAndCharged)
{
    Sqwrap::VM& vm = *Sqwrap::GetScriptVM();
    script->Run("::Path <- function(n) { local s = \"ab/c/../d/\"; while (s.len() < n) s += s; return s.slice(0, n); };"
                "::big <- Path(4 << 20); ::mb <- Path(1 << 20); ::n <- 0;");
    EXPECT_GT(script->Int("VFS.Normalize(::big, ::big).len()"), 4 << 20);
    EXPECT_TRUE(scripttest::Errors().empty());

    constexpr SQInteger kBudget = 1'000'000;
    // The arguments' copies, and the normalizer's four copies of them.
    constexpr SQInteger kPerCall = 5 * (2 << 20) / SQ_WORK_BYTES_PER_TICK;
    vm.SetCallBudget(kBudget);
    script->Run("while (true) { ++::n; VFS.Normalize(::mb, ::mb); }");
    vm.SetCallBudget(0);
    ASSERT_EQ(scripttest::Errors().size(), 1u);
    EXPECT_NE(scripttest::Errors()[0].find("its budget of instructions"), std::string::npos) << scripttest::Errors()[0];
    EXPECT_LE(script->Int("::n"), kBudget / kPerCall + 1) << "the walk over the path was charged less";
    EXPECT_GE(script->Int("::n"), kBudget / kPerCall / 4) << "the walk over the path was charged more than it does";
}

// What a script writes to the log is charged where it reaches the log, as a write on the system:
// its bytes, a write for every buffer of the log's file they fill, and one more for a box's
// report, which goes to the file at once. Past the scripts' share of the log nothing is written,
// and nothing charged: the difference between the two calls is the write's charge.
struct Written {
    const char* native;
    const char* call;
    // The bytes logged: a line ("[SCRIPT-OUT] : ", the text, a line break), or a box's report,
    // framed and cut to its bound; whether they go to the file at once.
    size_t least;
    size_t most;
    bool flushed;
};
// clang-format off
const Written kWritten[] = {
    {"print", "print(::LINE)", 15 + 8000 + 1, 15 + 8000 + 1, false},
    {"error", "error(::LINE)", 15 + 8000 + 1, 15 + 8000 + 1, false},
    {"printf", "printf(\"%s\", ::LINE)", 15 + 8000 + 1, 15 + 8000 + 1, false},
    {"MsgBox", "MsgBox(\"written\", ::LINE)", 0, 4096, true},
};
// clang-format on

TEST_F(NativeGrowthTest, WhatAScriptWritesToTheLogIsChargedAsAWrite)
{
    MakeInputs();
    script->Run("::LINE <- Str(8000);");
    for (const Written& row : kWritten) {
        // The buffers the call makes the first time (printf's scratch) are made before.
        Measure({row.native, "", row.call}, 0);
        Sqwrap::ForgetScriptErrors();
        const double written = Measure({row.native, "", row.call}, 0).ticks;
        // The scripts' share of the log spent: the same call writes nothing there.
        ASSERT_FALSE(Sqwrap::TakeScriptOutputRoom(size_t(8) << 20));
        const double unwritten = Measure({row.native, "", row.call}, 0).ticks;
        Sqwrap::ForgetScriptErrors();
        EXPECT_GE(written - unwritten, double(Sqwrap::LogWriteTicks(row.least, row.flushed))) << row.call;
        EXPECT_LE(written - unwritten, double(Sqwrap::LogWriteTicks(row.most, row.flushed))) << row.call;
    }
    scripttest::Errors().clear();
}

// A thread that cannot be called (it is suspended) is looked at and its refusal made and raised:
// charged as a callback, as a call of it is.
TEST_F(NativeGrowthTest, ACallOfAThreadThatCannotRunIsChargedAsACallback)
{
    MakeInputs();
    const Row refused = {"thread.call", "::th <- newthread(function() { suspend(1); }); ::th.call();", "::th.call()"};
    // The refusal's text is made once, the first time.
    Measure(refused, 0);
    EXPECT_GE(Measure(refused, 0).ticks, SQ_WORK_TICKS_PER_NATIVE_CALL + SQ_WORK_TICKS_PER_CALLBACK);
    scripttest::Errors().clear();
}

// An array that grows past a block the system maps for it copies its values into the new block:
// the pages that block takes for the first time are counted as the thread takes them, and
// charged (moved by the system instead, they would be mapped afresh at their next touch with no
// count to see them). Sanitizers' allocators copy every block they grow.
TEST_F(NativeGrowthTest, AnArrayGrownPastItsRoomTakesItsNewPagesWhereTheyAreCounted)
{
    MakeInputs();
    sq_setmemorylimit(Sqwrap::GetScriptVM()->Handle(), 0);
    // Values of 32 MB, the array's room full.
    constexpr SQInteger kValues = SQInteger(1) << 21;
    script->Run("::big <- array(" + std::to_string(kValues) + ", 0);");
    ASSERT_TRUE(scripttest::Errors().empty()) << scripttest::Errors().front();
    Measure({"array.append", "", "::big.append(1)"}, 0);
    ASSERT_EQ(gPages.size(), 2u);
    const SQInteger pages = gPages[1] - gPages[0];
    script->Run("::big <- null;");
    EXPECT_GE(pages, kValues * SQInteger(sizeof(SQObject)) / 4096 / 2) << "the values copied took no pages the count sees";
}

} // namespace

// What the budget charges is the work done, as it is done: a text grown with `+=` wherever it is
// kept grows in place, a long text is made and copied at the block rate with no guess at fresh
// pages, and a native over a large argument is stopped by a budget smaller than its work within
// one part of it (the ticks it took past the budget are counted, never the time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqworkmeter.h"

namespace {

void discard(HSQUIRRELVM, const SQChar *, ...) {}

std::string g_errors;

SQInteger recordError(HSQUIRRELVM v) {
    const SQChar *s = "";
    if (sq_gettop(v) >= 2) sq_getstring(v, 2, &s);
    g_errors += s;
    g_errors += '\n';
    return 0;
}

constexpr SQInteger kUnbounded = SQInteger(1) << 40;

// The pages the system has handed this thread for the first time so far.
long threadPageFaults() {
    struct rusage u;
    return getrusage(RUSAGE_THREAD, &u) == 0 ? u.ru_minflt : 0;
}

class ChargedAsItGoes : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        v_ = sq_open(1024);
        sq_setprintfunc(v_, discard, discard);
        sq_pushroottable(v_);
        sqstd_register_bloblib(v_);
        sqstd_register_mathlib(v_);
        sqstd_register_stringlib(v_);
        sq_pop(v_, 1);
        sq_newclosure(v_, recordError, 0);
        sq_seterrorhandler(v_);
        ASSERT_TRUE(run("function fill(n, c) { local s = c; while (s.len() < n) s += s; return s.slice(0, n); }"));
    }
    void TearDown() override { sq_close(v_); }

    bool run(const std::string &code) {
        const SQInteger top = sq_gettop(v_);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(v_, code.c_str(), static_cast<SQInteger>(code.size()), "case", SQTrue));
        if (ok) {
            sq_pushroottable(v_);
            ok = SQ_SUCCEEDED(sq_call(v_, 1, SQFalse, SQTrue));
        }
        sq_settop(v_, top);
        return ok;
    }

    // The ticks `code` was charged, run to its end (the fresh pages among them in lastPages_).
    SQInteger ticksOf(const std::string &code) {
        sq_setcallbudget(v_, kUnbounded);
        EXPECT_TRUE(run(code)) << code << "\n" << g_errors;
        const SQInteger left = sq_getcallbudgetleft(v_);
        lastPages_ = sq_getfreshpages(v_);
        sq_setcallbudget(v_, 0);
        return kUnbounded - left;
    }
    SQInteger lastPages_ = 0;

    SQInteger integer(const std::string &expression) {
        EXPECT_TRUE(run("::result_ <- " + expression + ";")) << expression << "\n" << g_errors;
        sq_pushroottable(v_);
        sq_pushstring(v_, "result_", -1);
        SQInteger n = -1;
        if (SQ_SUCCEEDED(sq_get(v_, -2))) sq_getinteger(v_, -1, &n);
        sq_settop(v_, 0);
        return n;
    }

    HSQUIRRELVM v_ = nullptr;
};

// A long text grown a line at a time where a content author keeps it. Each case ends with the
// text's length in `::grown`. 1,000 lines of 100 bytes onto 100 KB: in place, the lines are
// copied (some 400 ticks) and the block moves when full (a few thousand), besides the loop's
// calls and jumps; a copy of the whole text at every line would be some 600,000 ticks.
struct Growth {
    const char *name;
    const char *code;
    SQInteger length;
    // The most it may be charged besides fresh pages: the lines or blocks, the moves of the
    // block when full, the loop.
    SQInteger most = 60000;
};

constexpr const char *kLine = "::line <- fill(99, \"x\") + \"\\n\"; ::start <- fill(100000, \"s\");";

const Growth kGrowths[] = {
    {"a class member in a method",
     "class Journal { text = null; constructor() { text = ::start + \"\"; }"
     " function add(l) { text += l; } }\n"
     "local j = Journal(); for (local i = 0; i < 1000; ++i) j.add(::line); ::grown <- j.text.len();",
     200000},
    {"a class member in the constructor",
     "class Journal { text = null; constructor(n) { text = ::start + \"\"; for (local i = 0; i < n; ++i) text += ::line; } }\n"
     "::grown <- Journal(1000).text.len();",
     200000},
    {"a global through ::", "::journal <- ::start + \"\"; for (local i = 0; i < 1000; ++i) ::journal += ::line; ::grown <- ::journal.len();",
     200000},
    {"a global by its name", "::journal <- ::start + \"\"; local f = function() { journal += ::line; };"
     " for (local i = 0; i < 1000; ++i) f(); ::grown <- ::journal.len();",
     200000},
    {"a table slot by a computed key", "local t = { k = ::start + \"\" }, key = \"k\"; for (local i = 0; i < 1000; ++i) t[key] += ::line;"
     " ::grown <- t.k.len();",
     200000},
    {"an array element", "local a = [0, ::start + \"\"]; for (local i = 0; i < 1000; ++i) a[1] += ::line; ::grown <- a[1].len();",
     200000},
    {"a captured variable", "local s = ::start + \"\"; local f = function() { s += ::line; };"
     " for (local i = 0; i < 1000; ++i) f(); ::grown <- s.len();",
     200000},
    {"two texts in a member and a table slot",
     "class Both { text = null; constructor() { text = fill(80000, \"m\"); } }\n"
     "local b = Both(), t = { text = fill(80000, \"t\") };"
     " for (local i = 0; i < 1000; ++i) { b.text += ::line; t.text += ::line; } ::grown <- b.text.len() + t.text.len();",
     360000},
    {"a save text of 1 MB in 16 KB blocks in a member",
     "class Save { text = \"\"; function add(b) { text += b; } }\n"
     "local s = Save(), block = fill(16384, \"b\"); for (local i = 0; i < 64; ++i) s.add(block); ::grown <- s.text.len();",
     1 << 20},
};

TEST_F(ChargedAsItGoes, ATextGrownWhereverItIsKeptGrowsInPlace) {
    ASSERT_TRUE(run(kLine));
    for (const Growth &g : kGrowths) {
        SCOPED_TRACE(g.name);
        // What the text's growth costs besides the pages the system hands out afresh.
        const SQInteger ticks = ticksOf(g.code) - lastPages_ * SQ_WORK_TICKS_PER_FRESH_PAGE;
        EXPECT_EQ(integer("::grown"), g.length);
        // The lines and blocks appended, the moves of a block half as large again when full,
        // and the loop: far below a copy of the whole text at each step (600,000 ticks and more
        // for the lines, 130,000 for the blocks).
        EXPECT_LT(ticks, g.most) << "charged " << ticks << " ticks: the text was copied at each step";
    }
    // A text that something else holds too is left as it was.
    EXPECT_TRUE(run("local t = { a = ::start + \"\" }, keep = t.a; t.a += \"!\"; local a = [keep]; a[0] += \"?\";"
                    "if (keep.len() != 100000 || t.a.len() != 100001 || a[0].len() != 100001) throw \"shared text changed\";"
                    "local s = keep; local f = function() { s += \"!\"; }; f();"
                    "if (keep.len() != 100000 || s.len() != 100001) throw \"captured shared text changed\";"))
        << g_errors;
}

// Making a long text is one block written once: a copy of 512 KB is charged at the block rate
// (2,048 ticks), besides the pages the system hands out afresh for it, which are counted as the
// thread takes them. At the byte-at-a-time rate it took 65,536 ticks more; as fresh pages, four
// times its bytes at that rate, 131,072 more, whatever the allocator did.
TEST_F(ChargedAsItGoes, ALongTextIsChargedAsOneBlockAndFreshPagesOnlyAsTaken) {
    ASSERT_TRUE(run("::s <- fill(524288, \"a\");"));
    for (int round = 0; round < 4; ++round) {
        const long before = threadPageFaults();
        sq_setcallbudget(v_, kUnbounded);
        ASSERT_TRUE(run("local t = ::s + \"!\";")) << g_errors;
        const SQInteger charged = kUnbounded - sq_getcallbudgetleft(v_);
        const SQInteger pages = sq_getfreshpages(v_);
        sq_setcallbudget(v_, 0);
        const long taken = threadPageFaults() - before;
        // The pages charged are those the thread took, no more.
        EXPECT_GE(pages, 0);
        EXPECT_LE(pages, taken);
        const SQInteger work = charged - pages * SQ_WORK_TICKS_PER_FRESH_PAGE;
        EXPECT_GE(work, 524288 / SQ_WORK_BULK_BYTES_PER_TICK);
        EXPECT_LT(work, 2 * 524288 / SQ_WORK_BULK_BYTES_PER_TICK) << "a copy of 512 KB was charged " << work << " ticks";
    }
    // An array of 16 MB made four times: what the thread takes afresh is charged, page by page.
    const long before = threadPageFaults();
    sq_setcallbudget(v_, kUnbounded);
    ASSERT_TRUE(run("for (local i = 0; i < 4; ++i) { local a = array(1 << 20, 0); }")) << g_errors;
    const SQInteger charged = kUnbounded - sq_getcallbudgetleft(v_);
    const SQInteger pages = sq_getfreshpages(v_);
    sq_setcallbudget(v_, 0);
    const long taken = threadPageFaults() - before;
    EXPECT_LE(pages, taken);
    EXPECT_GE(pages, taken - 64) << "pages the call took were not charged";
    EXPECT_GE(charged, pages * SQ_WORK_TICKS_PER_FRESH_PAGE + 4 * (1 << 20) / SQ_WORK_MOVED_ELEMENTS_PER_TICK);
}

// The metamethod of a table is looked for along its chain of delegates: every delegate passed is
// a tick. A thousand delegates, 64 additions: some 64,000 ticks.
TEST_F(ChargedAsItGoes, AMetamethodLookedForAlongADelegateChainIsChargedPerStep) {
    ASSERT_TRUE(run("::deep <- { _add = function(o) { return 1; } };"
                    "for (local i = 0; i < 999; ++i) { local d = {}; d.setdelegate(::deep); ::deep = d; }"));
    const SQInteger ticks = ticksOf("for (local i = 0; i < 64; ++i) ::deep + 1;") - lastPages_ * SQ_WORK_TICKS_PER_FRESH_PAGE;
    EXPECT_GE(ticks, 64 * 998);
    EXPECT_LT(ticks, 64 * 1100);
}

// A native's work is charged as it goes: with a budget far smaller than its work, it stops past
// the budget by one part of its work at most (what it took beyond the budget is the ticks left,
// below zero). Charged up front, or once done, it would take the whole of its work past it.
struct Stop {
    const char *name;
    const char *setup;
    const char *call;
};

const Stop kStops[] = {
    {"escape", "::s <- fill(4 << 20, \"a\\x01\");", "::r <- escape(::s)"},
    {"format of long texts", "::s <- fill(4 << 20, \"a\");", "::r <- format(\"%s|%s\", ::s, ::s)"},
    {"format of a long format", "::s <- fill(4 << 20, \"a\");", "::r <- format(::s)"},
    {"tolower", "::s <- fill(4 << 20, \"A\");", "::r <- ::s.tolower()"},
    {"toupper", "::s <- fill(4 << 20, \"a\");", "::r <- ::s.toupper()"},
    {"strip", "::s <- fill(4 << 20, \" \") + \"x\";", "::r <- strip(::s)"},
    {"lstrip", "::s <- fill(4 << 20, \" \") + \"x\";", "::r <- lstrip(::s)"},
    {"rstrip", "::s <- \"x\" + fill(4 << 20, \" \");", "::r <- rstrip(::s)"},
    {"split", "::s <- fill(4 << 20, \"ab,\");", "::r <- split(::s, \",\")"},
    {"a regular expression's compile", "::s <- fill(1 << 20, \"a\");", "::r <- regexp(::s)"},
    {"a regular expression's search", "::s <- fill(4 << 20, \"a\"); ::x <- regexp(\"ab\");", "::r <- ::x.search(::s)"},
    {"compilestring", "::s <- fill(1 << 20, \"x = 1;\\n\");", "::r <- compilestring(::s)"},
    {"array.reverse", "::a <- array(1 << 20, 0);", "::a.reverse()"},
    {"array.clear", "::a <- array(1 << 20, 0);", "::a.clear()"},
    {"array.sort of integers", "::a <- array(1 << 18, 0); foreach (i, _ in ::a) ::a[i] = -i;", "::a.sort()"},
    {"collectgarbage", "::a <- array(1 << 17); foreach (i, _ in ::a) ::a[i] = {};", "collectgarbage()"},
    {"a table's clear", "::t <- {}; for (local i = 0; i < (1 << 19); ++i) ::t[i] <- i;", "::t.clear()"},
    {"tointeger of a long number", "::s <- fill(4 << 20, \"1\");", "::r <- ::s.tointeger()"},
    {"tofloat of a long number", "::s <- fill(4 << 20, \"1\") + \".5\";", "::r <- ::s.tofloat()"},
    {"print", "::s <- fill(4 << 20, \"p\");", "print(::s)"},
    {"error", "::s <- fill(4 << 20, \"e\");", "error(::s)"},
    {"array.insert at the front", "::a <- array(1 << 22, 0);", "::a.insert(0, 1)"},
    {"array.remove at the front", "::a <- array(1 << 22, 0);", "::a.remove(0)"},
    {"a blob written over a blob", "::x <- blob(16 << 20); ::a <- blob(16 << 20);", "::a.writeblob(::x)"},
    // The stack grows to hold the values acall pushes: its slots are charged as they are made.
    {"acall of many values", "::a <- array(1 << 20, 0); ::f <- function(...) { return 0; };", "::r <- ::f.acall(::a)"},
};

TEST_F(ChargedAsItGoes, ABudgetSmallerThanANativesWorkStopsItWithinAPart) {
    constexpr SQInteger kBudget = 20000;
    // One part of a meter, and the ticks of the call and the unwinding around it.
    constexpr SQInteger kMost = sqwork::Meter::kPartTicks + 1024;
    for (const Stop &c : kStops) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(run(c.setup)) << g_errors;
        g_errors.clear();
        sq_setcallbudget(v_, kBudget);
        EXPECT_FALSE(run(c.call));
        const SQInteger left = sq_getcallbudgetleft(v_);
        // The pages the system handed out afresh are charged at the end of the budget's slice,
        // all at once: they are not the native's lump.
        const SQInteger pages = sq_getfreshpages(v_) * SQ_WORK_TICKS_PER_FRESH_PAGE;
        sq_setcallbudget(v_, 0);
        EXPECT_EQ(g_errors, "the script ran past its budget of instructions\n");
        EXPECT_LE(left, 0);
        EXPECT_GE(left + pages, -kMost) << "the native took " << -(left + pages) << " ticks past its budget at once";
        ASSERT_TRUE(run("::r <- null; ::s <- null; ::a <- null; ::x <- null; ::t <- null; ::f <- null;"));
    }
}

// What a native stopped part way has done stands where it is seen: a reverse has swapped the
// pairs from both ends it reached, a clear has let the last values go, a sort of integers (done
// in a copy) leaves the array as it was.
TEST_F(ChargedAsItGoes, ANativeStoppedPartWayHasDoneThePartsItWasChargedFor) {
    constexpr SQInteger kBudget = 20000;
    constexpr SQInteger n = 1 << 20;
    ASSERT_TRUE(run("::a <- array(" + std::to_string(n) + ", 0); foreach (i, _ in ::a) ::a[i] = i;"));
    sq_setcallbudget(v_, kBudget);
    EXPECT_FALSE(run("::a.reverse();"));
    sq_setcallbudget(v_, 0);
    EXPECT_EQ(integer("::a[0]"), n - 1);
    EXPECT_EQ(integer("::a[" + std::to_string(n / 2 - 1) + "]"), n / 2 - 1) << "the middle was reached";
    // The budget pays for SQ_WORK_MOVED_ELEMENTS_PER_TICK pairs a tick, charged a part at a time.
    constexpr SQInteger kPaidFor = kBudget * SQ_WORK_MOVED_ELEMENTS_PER_TICK;
    constexpr SQInteger kPart = sqwork::Meter::kPartTicks * SQ_WORK_MOVED_ELEMENTS_PER_TICK;
    SQInteger swapped = 0;
    while (swapped < n / 2 && integer("::a[" + std::to_string(swapped) + "]") != swapped) swapped += 1024;
    EXPECT_GE(swapped, kPaidFor - kPart);
    EXPECT_LE(swapped, kPaidFor + 2 * kPart);

    // A clear moves the values it lets go out of the array first, into room the system may hand
    // out afresh: the budget pays for those pages too, charged at each part.
    sq_setcallbudget(v_, kBudget);
    EXPECT_FALSE(run("::a.clear();"));
    const SQInteger pageTicks = sq_getfreshpages(v_) * SQ_WORK_TICKS_PER_FRESH_PAGE;
    sq_setcallbudget(v_, 0);
    const SQInteger gone = n - integer("::a.len()");
    const SQInteger paidForClear = pageTicks < kBudget ? (kBudget - pageTicks) * SQ_WORK_MOVED_ELEMENTS_PER_TICK : 0;
    EXPECT_GE(gone, paidForClear - kPart);
    EXPECT_LE(gone, paidForClear + 2 * kPart);

    ASSERT_TRUE(run("::a <- array(1 << 16, 0); foreach (i, _ in ::a) ::a[i] = -i;"));
    sq_setcallbudget(v_, kBudget);
    EXPECT_FALSE(run("::a.sort();"));
    sq_setcallbudget(v_, 0);
    EXPECT_EQ(integer("::a[0]"), 0);
    EXPECT_EQ(integer("::a[1]"), -1);

    // A table stopped part way through its clear has let the entries of the nodes it passed go
    // (from its end) and is whole: what is left is found by its keys and counted by its length.
    ASSERT_TRUE(run("::t <- {}; for (local i = 0; i < " + std::to_string(n / 2) + "; ++i) ::t[i] <- i;"));
    sq_setcallbudget(v_, kBudget);
    EXPECT_FALSE(run("::t.clear();"));
    sq_setcallbudget(v_, 0);
    const SQInteger left = integer("::t.len()");
    EXPECT_LT(left, n / 2);
    EXPECT_GT(left, 0);
    EXPECT_EQ(integer("(function() { local c = 0; foreach (k, v in ::t) if (::t[k] == v && k == v) ++c; return c; })()"), left);
    EXPECT_EQ(integer("::t.rawin(0) ? 1 : 0"), 1) << "the first node is let go last";
    EXPECT_EQ(integer("::t.clear().len()"), 0);
    EXPECT_EQ(integer("(::t[7] <- 8, ::t[7])"), 8);
}

// Byte code read back is charged as it is read: every byte, and the room its lists take, a part
// at a time, so that a budget smaller than a long stream stops the read within a part of it.
SQInteger appendTo(SQUserPointer up, SQUserPointer data, SQInteger size) {
    static_cast<std::string *>(up)->append(static_cast<const char *>(data), static_cast<size_t>(size));
    return size;
}

struct Feed {
    const std::string &bytes;
    size_t at = 0;
};

SQInteger readFrom(SQUserPointer up, SQUserPointer data, SQInteger size) {
    Feed &f = *static_cast<Feed *>(up);
    const size_t n = std::min(static_cast<size_t>(size), f.bytes.size() - f.at);
    std::memcpy(data, f.bytes.data() + f.at, n);
    f.at += n;
    return n == static_cast<size_t>(size) ? size : -1;
}

TEST_F(ChargedAsItGoes, ByteCodeIsChargedAsItIsRead) {
    std::string source;
    for (int i = 0; i < 40000; ++i) source += "x = " + std::to_string(i) + "; y <- \"t" + std::to_string(i) + "\";\n";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v_, source.c_str(), static_cast<SQInteger>(source.size()), "big", SQTrue)));
    std::string bytes;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v_, appendTo, &bytes)));
    sq_settop(v_, 0);
    ASSERT_GT(bytes.size(), size_t(1) << 20);

    // Read to its end: each byte read is charged at the rate of memory made.
    sq_setcallbudget(v_, kUnbounded);
    Feed whole{bytes};
    ASSERT_TRUE(SQ_SUCCEEDED(sq_readclosure(v_, readFrom, &whole)));
    const SQInteger ticks = kUnbounded - sq_getcallbudgetleft(v_) - sq_getfreshpages(v_) * SQ_WORK_TICKS_PER_FRESH_PAGE;
    sq_setcallbudget(v_, 0);
    sq_settop(v_, 0);
    EXPECT_GE(ticks, static_cast<SQInteger>(bytes.size()) / SQ_WORK_BYTES_PER_TICK);

    constexpr SQInteger kBudget = 20000;
    constexpr SQInteger kMost = sqwork::Meter::kPartTicks + 1024;
    sq_setcallbudget(v_, kBudget);
    Feed part{bytes};
    EXPECT_TRUE(SQ_FAILED(sq_readclosure(v_, readFrom, &part)));
    const SQInteger left = sq_getcallbudgetleft(v_);
    const SQInteger pages = sq_getfreshpages(v_) * SQ_WORK_TICKS_PER_FRESH_PAGE;
    EXPECT_TRUE(sq_callbudgetspent(v_));
    sq_setcallbudget(v_, 0);
    sq_settop(v_, 0);
    EXPECT_LE(left, 0);
    EXPECT_GE(left + pages, -kMost) << "the read took " << -(left + pages) << " ticks past its budget at once";
    EXPECT_LT(part.at, bytes.size() / 2) << "the read went on past its budget";
}

}  // namespace

// The work natives do counts against the budget of a host's call: a loop of a few dozen calls,
// far inside the budget as instructions, stops once each call works over a large argument, and
// runs through when the arguments are small. So a script cannot hold its host by handing its
// work to natives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/TempFolder.h"

#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"

namespace {

std::string g_errors;

void discard(HSQUIRRELVM, const SQChar *, ...) {}

SQInteger recordError(HSQUIRRELVM v) {
    const SQChar *s = "";
    if (sq_gettop(v) >= 2) sq_getstring(v, 2, &s);
    g_errors += s;
    g_errors += '\n';
    return 0;
}

class WorkCharge : public ::testing::Test {
protected:
    void SetUp() override {
        g_errors.clear();
        v_ = sq_open(1024);
        sq_setprintfunc(v_, discard, discard);
        sq_pushroottable(v_);
        sqstd_register_bloblib(v_);
        sqstd_register_iolib(v_);
        sqstd_register_mathlib(v_);
        sqstd_register_stringlib(v_);
        sqstd_register_systemlib(v_);
        sq_pop(v_, 1);
        sq_newclosure(v_, recordError, 0);
        sq_seterrorhandler(v_);
        // A text of n bytes of c.
        run("function fill(n, c) { local s = c; while (s.len() < n) s += s; return s.slice(0, n); }");
    }
    void TearDown() override { sq_close(v_); }

    bool run(const std::string &code) {
        SQInteger top = sq_gettop(v_);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(v_, code.c_str(), static_cast<SQInteger>(code.size()), "work", SQTrue));
        if (ok) {
            sq_pushroottable(v_);
            ok = SQ_SUCCEEDED(sq_call(v_, 1, SQFalse, SQTrue));
        }
        sq_settop(v_, top);
        return ok;
    }

    // On a machine of its own (what other cases hold is not collected here), runs `setup`
    // without a budget, then 40 rounds of `call` (each in a try) under `budget`: only a large
    // case runs out of it, told once.
    void expectStoppedWhenLarge(const std::string &what, const std::string &setup, const std::string &call,
                                SQInteger budget, bool large) {
        TearDown();
        SetUp();
        sq_setcallbudget(v_, 0);
        ASSERT_TRUE(run(setup)) << what << "\n" << g_errors;
        sq_setcallbudget(v_, budget);
        const bool ran = run("for (local i = 0; i < 40; ++i) try { " + call + "; } catch (e) {}");
        EXPECT_EQ(ran, !large) << what << "\n" << g_errors;
        EXPECT_EQ(sq_callbudgetspent(v_) != SQFalse, large) << what;
        if (large) {
            EXPECT_EQ(g_errors, "the script ran past its budget of instructions\n") << what;
        }
        sq_setcallbudget(v_, 0);
    }

    HSQUIRRELVM v_ = nullptr;
};

// Each case makes its data from n (a text `s` of n bytes, an array `a` of n elements...) and
// then calls the native 40 times, catching what it may throw: 40 calls and jumps fit the
// budget many times over, so only the charge of the work can stop the loop.
struct Case {
    const char *name;
    const char *setup;
    const char *call;
    // The large argument: a native that compares or copies its bytes in one block, charged a
    // tick for every SQ_WORK_BULK_BYTES_PER_TICK of them, is given sixteen times as many.
    int large = 1 << 18;
};

const Case kCases[] = {
    {"string.find", "s <- fill(n, \" \");", "s.find(\"x\")"},
    {"string.slice", "s <- fill(n, \" \");", "s.slice(1)", 1 << 22},
    {"string.toupper", "s <- fill(n, \" \");", "s.toupper()"},
    {"string.tointeger", "s <- fill(n, \"0\");", "s.tointeger()"},
    {"string comparison", "s <- fill(n, \" \"); t <- s.slice(0, n - 1) + \"!\";", "s < t"},
    {"string concatenation", "s <- fill(n, \" \");", "s + \"!\"", 1 << 22},
    {"array", "", "array(n, 0)"},
    {"array.resize", "a <- array(n, 0);", "a.resize(0).resize(n, 1)"},
    {"array.insert and remove", "a <- array(n, 0);", "a.insert(0, 1).remove(0)"},
    {"array.reverse", "a <- array(n, 0);", "a.reverse()"},
    {"array.slice", "a <- array(n, 0);", "a.slice(1)"},
    {"array.find", "a <- array(n, 0);", "a.find(1)"},
    {"array.sort of integers", "a <- array(n, 0); foreach (i, _ in a) a[i] = n - i;", "a.sort()"},
    {"array.sort of floats", "a <- array(n / 16, 0.5); foreach (i, _ in a) a[i] = 0.5 * (n - i);", "a.sort()"},
    {"array.map with a native", "a <- array(n / 4, 0);", "a.map(type)"},
    {"array.extend", "a <- array(n, 0);", "[].extend(a)"},
    {"array.clear", "a <- array(n, 0);", "a.clear().resize(n)"},
    {"clone of an array", "a <- array(n, 0);", "clone a"},
    {"clone of a table", "t <- {}; for (local i = 0; i < n / 8; ++i) t[i] <- i;", "clone t"},
    {"table.keys", "t <- {}; for (local i = 0; i < n / 8; ++i) t[i] <- i;", "t.keys()"},
    {"compilestring", "s <- fill(n, \" \");", "compilestring(s)"},
    {"collectgarbage", "a <- array(n, 0);", "collectgarbage()"},
    {"print", "s <- fill(n, \" \");", "print(s)"},
    {"format", "s <- fill(n, \" \");", "format(\"%s\", s)", 1 << 22},
    {"escape", "s <- fill(n, \" \");", "escape(s)"},
    {"strip", "s <- fill(n, \" \");", "strip(s)"},
    {"split", "s <- fill(n, \" \");", "split(s, \",;\")"},
    {"startswith", "s <- fill(n, \" \");", "startswith(s, s)", 1 << 22},
    {"regexp.search", "s <- fill(n, \" \"); r <- regexp(\"x\");", "r.search(s)"},
    {"regexp.match", "s <- fill(n, \" \"); r <- regexp(\"[ ]*\");", "r.match(s)"},
    {"blob", "", "blob(n)", 1 << 22},
    {"blob.swap4", "b <- blob(n);", "b.swap4()"},
    {"stream.writeblob", "b <- blob(n); c <- blob();", "c.seek(0); c.writeblob(b)", 1 << 22},
    {"stream.readblob", "b <- blob(n);", "b.seek(0); b.readblob(n)"},
};

TEST_F(WorkCharge, NativesOverLargeArgumentsRunOutTheBudgetAndSmallOnesDoNot) {
    for (const Case &c : kCases) {
        for (const int n : {100, c.large}) {
            expectStoppedWhenLarge(c.name + std::string(" over ") + std::to_string(n),
                                   "n <- " + std::to_string(n) + "; " + c.setup, c.call, 400000, n > 100);
        }
    }
}

// A script function that a native calls is charged as a call (the native's charge of the call,
// besides the call's own tick), whatever the function does: 40 calls of each such native over
// a few hundred elements run out a budget that they would stay far inside at a tick a call.
const Case kCallbackCases[] = {
    {"array.sort with a comparator", "a <- array(n / 10, 0); foreach (i, _ in a) a[i] = n - i;",
     "a.sort(function(x, y) { return x <=> y; })"},
    {"array.sort of instances with _cmp",
     "class C { v = 0; constructor(x) { v = x; } function _cmp(o) { return v <=> o.v; } }\n"
     "a <- array(n / 10); foreach (i, _ in a) a[i] = C(n - i);",
     "a.sort()"},
    {"array.map", "a <- array(n, 0);", "a.map(function(x) { return x; })"},
    {"array.apply", "a <- array(n, 0);", "a.apply(function(x) { return x; })"},
    {"array.filter", "a <- array(n, 0);", "a.filter(function(i, x) { return true; })"},
    {"array.reduce", "a <- array(n, 0);", "a.reduce(function(p, x) { return p; })"},
    {"table.filter", "t <- {}; for (local i = 0; i < n; ++i) t[i] <- i;", "t.filter(function(k, x) { return true; })"},
    {"table.map", "t <- {}; for (local i = 0; i < n; ++i) t[i] <- i;", "t.map(function(k, x) { return x; })"},
    {"call", "f <- function() {};", "for (local j = 0; j < n; ++j) f.call(this)"},
    {"pcall", "f <- function() {};", "for (local j = 0; j < n; ++j) f.pcall(this)"},
    {"acall", "f <- function() {}; args <- [this];", "for (local j = 0; j < n; ++j) f.acall(args)"},
};

TEST_F(WorkCharge, ScriptFunctionsThatNativesCallAreChargedAsCalls) {
    // Half of what 40 rounds of 1000 callbacks are charged: some three times what their calls
    // and jumps alone take.
    constexpr SQInteger kBudget = 40 * 1000 * SQ_WORK_TICKS_PER_CALLBACK / 2;
    for (const Case &c : kCallbackCases) {
        for (const int n : {4, 1000}) {
            expectStoppedWhenLarge(c.name + std::string(" over ") + std::to_string(n),
                                   "n <- " + std::to_string(n) + "; " + c.setup, c.call, kBudget, n > 4);
        }
    }
}

// Each call on the host's file system (an open, a close, a seek, a look at a file's length...)
// is charged SQ_WORK_TICKS_PER_FILE_CALL ticks: 40 rounds of a few hundred such calls run out a budget that 40
// single calls, and the same rounds at a tick a call, stay inside.
TEST_F(WorkCharge, CallsOnTheFileSystemAreCharged) {
    TempFolder folder;
    const std::string data = folder / "data.bin";
    const std::string code = folder / "code.nut";
    WriteWholeFile(data, std::string(64, 'd'));
    WriteWholeFile(code, "return 1;");
    const Case cases[] = {
        {"open and close", "", "file(data, \"rb\").close()"},
        {"tell", "f <- file(data, \"rb+\");", "f.tell()"},
        {"seek", "f <- file(data, \"rb+\");", "f.seek(0)"},
        {"len", "f <- file(data, \"rb+\");", "f.len()"},
        {"eos", "f <- file(data, \"rb+\");", "f.eos()"},
        {"flush", "f <- file(data, \"rb+\");", "f.flush()"},
        {"loadfile", "", "loadfile(code)"},
        {"dofile", "", "dofile(code)"},
        {"writeclosuretofile", "g <- function() {};", "writeclosuretofile(data + \".cnut\", g)"},
    };
    for (const Case &c : cases) {
        for (const int n : {1, 400}) {
            expectStoppedWhenLarge(c.name + std::string(" ") + std::to_string(n) + " times",
                                   "data <- \"" + data + "\"; code <- \"" + code + "\"; " + c.setup,
                                   "for (local j = 0; j < " + std::to_string(n) + "; ++j) " + c.call, 4000000, n > 1);
            run("f <- null;");
        }
    }
}

}  // namespace

// The standard libraries' C interface, driven from a host: blobs, files, format and error reports.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include "sqstdsystem.h"

namespace {

// Drives the standard libraries through their C functions on a fresh VM for each test, checking
// what they leave on the stack, in the last error or in printed text. The fixture sends print and
// error output alike into one shared string, which SetUp empties and which a test clears itself
// before checking a second script's output. Values pass from host to script through root table
// slots. Scripts are run with the stack put back afterwards, so their results come out as printed
// text or globals.
std::string g_output;

// Each call is cut to the buffer, 1023 characters and the terminator, while text from successive
// calls adds up. Longer strings therefore have to be checked on the stack, not through printing.
void capture(HSQUIRRELVM, const SQChar *format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    g_output += buffer;
}

class StdlibApi : public ::testing::Test {
protected:
    void SetUp() override {
        g_output.clear();
        v_ = sq_open(1024);
        sq_setprintfunc(v_, capture, capture);
        sq_pushroottable(v_);
        sqstd_register_bloblib(v_);
        sqstd_register_iolib(v_);
        sqstd_register_mathlib(v_);
        sqstd_register_stringlib(v_);
        sqstd_register_systemlib(v_);
        // The register functions add to the table on top of the stack and leave it there, so one
        // push serves all five and one pop removes it.
        sq_pop(v_, 1);
        sqstd_seterrorhandlers(v_);
    }
    void TearDown() override { sq_close(v_); }

    // Compiles and runs the code with the root table as "this"; true when it ran through.
    bool run(const char *code, const char *name = "test.nut") {
        // The top is taken before compiling, so that one reset drops the closure sq_call leaves
        // behind, and whatever a failure left.
        SQInteger top = sq_gettop(v_);
        bool ok = SQ_SUCCEEDED(sq_compilebuffer(v_, code, static_cast<SQInteger>(std::strlen(code)), name, SQTrue));
        if (ok) {
            sq_pushroottable(v_);
            // No result is kept, and errors are raised to the installed handler, which is how a
            // failing script's report gets into the captured output.
            ok = SQ_SUCCEEDED(sq_call(v_, 1, SQFalse, SQTrue));
        }
        sq_settop(v_, top);
        return ok;
    }

    void setGlobal(const char *name) {  // stores the value on top of the stack
        sq_pushroottable(v_);
        sq_pushstring(v_, name, -1);
        // With the value, the root table and the name stacked, -3 is the value. Once it is copied
        // to the top, -3 is the root table, as the next call needs.
        sq_push(v_, -3);
        sq_newslot(v_, -3, SQFalse);
        sq_pop(v_, 2);
    }

    HSQUIRRELVM v_ = nullptr;
};

TEST_F(StdlibApi, BlobsMadeByTheHostAreSharedWithScripts) {
    SQUserPointer data = sqstd_createblob(v_, 3);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, "\x01\x02\x03", 3);
    SQUserPointer seen = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(v_, -1, &seen)));
    EXPECT_EQ(seen, data);
    EXPECT_EQ(sqstd_getblobsize(v_, -1), 3);
    setGlobal("shared");
    // The bytes 1, 2 and 3 add up to 6. Writing two bytes from the end then grows the blob from 3
    // bytes to 5, the last one being 9.
    ASSERT_TRUE(run("print(shared[0] + shared[1] + shared[2]); shared.seek(0, 'e'); shared.writen(0, 'b'); shared.writen(9, 'b');"));
    EXPECT_EQ(g_output, "6");

    sq_pushroottable(v_);
    sq_pushstring(v_, "shared", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v_, -2)));
    // The pointer is fetched again because growing a blob can move its buffer, leaving the earlier
    // one stale.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(v_, -1, &seen)));
    EXPECT_EQ(sqstd_getblobsize(v_, -1), 5);
    EXPECT_EQ(static_cast<unsigned char *>(seen)[4], 9);

    sq_pushinteger(v_, 1);
    EXPECT_TRUE(SQ_FAILED(sqstd_getblob(v_, -1, &seen)));
    // A value that is not a blob gives a size of -1, which no real blob can have.
    EXPECT_EQ(sqstd_getblobsize(v_, -1), -1);
    EXPECT_NE(sqstd_createblob(v_, 0), nullptr);
}

TEST_F(StdlibApi, HostFilesReachScriptsAndBack) {
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_createfile(v_, f, SQFalse)));
    SQFILE handle = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getfile(v_, -1, &handle)));
    EXPECT_EQ(handle, f);
    setGlobal("hostfile");
    ASSERT_TRUE(run("hostfile.writen(0x21, 'b'); hostfile.close();"));  // not owned: stays open
    // The script wrote through this same FILE, so its position is past the byte. C also requires
    // repositioning between a write and a read.
    std::rewind(f);
    EXPECT_EQ(std::fgetc(f), 0x21);
    std::fclose(f);

    sq_pushinteger(v_, 1);
    EXPECT_TRUE(SQ_FAILED(sqstd_getfile(v_, -1, &handle)));
}

TEST_F(StdlibApi, FormatReadsTheValuesAfterTheFormatString) {
    SQInteger top = sq_gettop(v_);
    sq_pushstring(v_, "%s=%d (%.1f)", -1);
    sq_pushstring(v_, "x", -1);
    sq_pushinteger(v_, 4);
    sq_pushfloat(v_, 0.5f);
    SQChar *out = nullptr;
    SQInteger len = 0;
    // The index names the format string, and its arguments are the values pushed right after it.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v_, top + 1, &len, &out)));
    EXPECT_EQ(std::string(out, static_cast<size_t>(len)), "x=4 (0.5)");

    sq_settop(v_, top);
    sq_pushstring(v_, "%d", -1);
    EXPECT_TRUE(SQ_FAILED(sqstd_format(v_, top + 1, &len, &out)));
    sq_getlasterror(v_);
    const SQChar *error = nullptr;
    sq_getstring(v_, -1, &error);
    EXPECT_STREQ(error, "not enough parameters for the given format string");
}

TEST_F(StdlibApi, FormattedErrorsAndStringsFromTheHost) {
    // Longer than any fixed buffer, so the whole text must survive.
    std::string longText(3000, 'x');
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_pushstringf(v_, "%s-%d-%.1f", longText.c_str(), 42, 2.5)));
    const SQChar *out = nullptr;
    SQInteger len = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstringandsize(v_, -1, &out, &len)));
    EXPECT_EQ(std::string(out, static_cast<size_t>(len)), longText + "-42-2.5");
    sq_pop(v_, 1);
    // The call returns the error code a native would hand back. Outside a native, the message is
    // read from the VM's last error.
    EXPECT_TRUE(SQ_FAILED(sqstd_throwerrorf(v_, "bad value %d in '%s'", 7, "slot")));
    sq_getlasterror(v_);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v_, -1, &out)));
    EXPECT_STREQ(out, "bad value 7 in 'slot'");
    sq_pop(v_, 1);
}

TEST_F(StdlibApi, RuntimeErrorsPrintTheMessageCallStackAndLocals) {
    EXPECT_FALSE(run("function inner(count, text) {\n"
                     "  local flag = true;\n"
                     "  local list = [];\n"
                     "  throw \"boom\";\n"
                     "}\n"
                     "inner(7, \"abc\");\n",
                     "crash.nut"));
    // The locals of both frames run on without a heading: the first five rows belong to inner, the
    // last two to main. The line numbers 4 and 6 are those of the throw and the call in the script
    // text.
    EXPECT_EQ(g_output,
              "\nAN ERROR HAS OCCURRED [boom]\n"
              "\nCALLSTACK\n"
              "*FUNCTION [inner()] crash.nut line [4]\n"
              "*FUNCTION [main()] crash.nut line [6]\n"
              "\nLOCALS\n"
              // Each frame lists its locals latest declared first.
              "[list] ARRAY\n"
              "[flag] true\n"
              "[text] \"abc\"\n"
              "[count] 7\n"
              "[this] TABLE\n"
              "[vargv] ARRAY\n"
              "[this] TABLE\n");
    g_output.clear();
    EXPECT_FALSE(run("throw 12;"));
    // A thrown value that is not a string has no message to show. The 37 characters compared end
    // just inside the call stack heading.
    EXPECT_EQ(g_output.substr(0, 37), "\nAN ERROR HAS OCCURRED [unknown]\n\nCAL");
}

TEST_F(StdlibApi, CompileErrorsPrintSourceLineAndColumn) {
    EXPECT_FALSE(run("local a = 1;\nlocal b = ;\n", "broken.nut"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The column's value is left open.
    EXPECT_EQ(g_output.rfind("broken.nut line = (2) column = (", 0), 0u) << g_output;
    EXPECT_NE(g_output.find(") : error "), std::string::npos) << g_output;
}

TEST_F(StdlibApi, DofileRunsWithTheTableOnTopAsThis) {
    const char *path = "sqstd_api_dofile.nut";
    FILE *f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("who <- this.name; return 5;", f);
    std::fclose(f);
    sq_newtable(v_);
    sq_pushstring(v_, "name", -1);
    sq_pushstring(v_, "host table", -1);
    sq_newslot(v_, -3, SQFalse);
    SQInteger top = sq_gettop(v_);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v_, path, SQTrue, SQFalse)));
    SQInteger result = 0;
    sq_getinteger(v_, -1, &result);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(sq_gettop(v_), top + 1);
    // The result must go before the next call, or the integer 5 would be on top and serve as
    // "this" instead of the table.
    sq_pop(v_, 1);
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v_, path, SQFalse, SQFalse)));
    EXPECT_EQ(sq_gettop(v_), top);
    std::remove(path);
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v_, path, SQFalse, SQFalse)));
    // A folder opens and reads as an empty script.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_loadfile(v_, ".", SQFalse)));
    EXPECT_EQ(sq_gettype(v_, -1), OT_CLOSURE);
    sq_pop(v_, 1);
    EXPECT_EQ(sq_gettop(v_), top);
}

// A compiled expression's nodes count against the memory bound: 100 patterns of 14 KB kept
// take some 45 MB, which a bound of 8 MB stops with the script error; dropped, they are given
// back.
TEST_F(StdlibApi, CompiledExpressionsCountAgainstTheMemoryBound) {
    const SQUnsignedInteger bound = 8u << 20;
    sq_setmemorylimit(v_, bound);
    EXPECT_FALSE(run("local p = \"\"; for (local i = 0; i < 14000; ++i) p += \"a\";"
                     "::keep <- []; for (local i = 0; i < 100; ++i) ::keep.push(regexp(p));"));
    EXPECT_NE(g_output.find("not enough memory"), std::string::npos) << g_output;
    EXPECT_LE(sq_getmemoryused(v_), bound);
    // Clearing the slot releases the array and its patterns, which makes room to compile again
    // under the same bound.
    EXPECT_TRUE(run("::keep = null; ::keep = regexp(\"a+b\").match(\"aab\");"));
    EXPECT_LT(sq_getmemoryused(v_), bound / 4);
}

SQUnsignedInteger g_hostSeed = 0;
SQInteger g_hostDraws = 0;
// Counts up from 100 and is not reset between tests, so 100 and 101 are the first two draws of the
// process.
SQInteger hostRand() { return 100 + g_hostDraws++; }
void hostSrand(SQUnsignedInteger seed) { g_hostSeed = seed; }

TEST_F(StdlibApi, ScriptsDrawFromTheHostsGeneratorOnceInstalled) {
    sqstd_setrandomfunctions(hostRand, hostSrand);
    ASSERT_TRUE(run("srand(7); print(rand() + \" \" + rand());"));
    EXPECT_EQ(g_output, "100 101");
    EXPECT_EQ(g_hostSeed, 7u);

    // The generator is set without a VM and so outlasts this one. Null pointers bring back the
    // built-in generator for later scripts.
    sqstd_setrandomfunctions(nullptr, nullptr);
    g_output.clear();
    ASSERT_TRUE(run("srand(1); print(rand());"));
    EXPECT_EQ(g_output, "1804289383");
}

}  // namespace

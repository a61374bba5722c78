// The memory bound of a VM state: a script that takes more gets the error "not enough memory"
// (which it may catch), what it already holds stays usable, and the host's own calls are
// never refused.
#include "squirrel.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>

namespace {

int g_handled = 0;
std::string g_lasthandled;

SQInteger RecordingErrorHandler(HSQUIRRELVM v) {
  g_handled++;
  const SQChar *s = "";
  if (sq_gettop(v) >= 2) sq_getstring(v, 2, &s);
  g_lasthandled = s;
  return 0;
}

constexpr SQUnsignedInteger kBound = 8u << 20;

class MemoryBound : public ::testing::Test {
 protected:
  void SetUp() override {
    g_handled = 0;
    g_lasthandled.clear();
    v = sq_open(1024);
    sq_newclosure(v, RecordingErrorHandler, 0);
    sq_seterrorhandler(v);
    sq_setmemorylimit(v, kBound);
  }
  void TearDown() override { sq_close(v); }
  bool Run(const char *text) {
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, text, (SQInteger)strlen(text), "memory", SQTrue))) return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_settop(v, top);
    return ok;
  }
  SQInteger Int(const char *expression) {
    std::string text = std::string("return ") + expression + ";";
    SQInteger top = sq_gettop(v), value = -1;
    if (SQ_SUCCEEDED(sq_compilebuffer(v, text.c_str(), (SQInteger)text.size(), "memory", SQTrue))) {
      sq_pushroottable(v);
      if (SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue))) sq_getinteger(v, -1, &value);
    }
    sq_settop(v, top);
    return value;
  }
  HSQUIRRELVM v = nullptr;
};

// Every way a script grows: big arrays, pushes, tables, long strings, class instances.
TEST_F(MemoryBound, EveryWayOfGrowingStopsAtTheBoundWithAScriptError) {
  const char *cases[] = {
      "::keep <- []; while (true) ::keep.push(array(100000));",
      "::keep <- array(1000000);",
      "::keep <- []; for (local i = 0; ; ++i) ::keep.push(i);",
      "::keep <- {}; for (local i = 0; ; ++i) ::keep[i] <- i;",
      "::keep <- \"x\"; while (true) ::keep += ::keep;",
      "class C { a = 1; b = 2; c = 3; } ::keep <- []; while (true) ::keep.push(C());",
      "::keep <- []; while (true) ::keep.push(\"\" + ::keep.len() + \"_a_somewhat_longer_text_to_keep\");",
  };
  for (const char *text : cases) {
    g_handled = 0;
    EXPECT_FALSE(Run(text)) << text;
    EXPECT_EQ(g_handled, 1) << text;
    EXPECT_EQ(g_lasthandled, "not enough memory") << text;
    EXPECT_LE(sq_getmemoryused(v), kBound) << text;
    // The VM goes on; what the script holds is freed when it lets go.
    EXPECT_TRUE(Run("::keep <- null;")) << text;
    EXPECT_LT(sq_getmemoryused(v), kBound / 4) << text;
    EXPECT_EQ(Int("[1, 2, 3].len()"), 3) << text;
  }
}

TEST_F(MemoryBound, AScriptMayCatchTheErrorAndGoOn) {
  EXPECT_TRUE(Run("::caught <- \"\"; ::keep <- [];"
                  "try { while (true) ::keep.push(array(100000)); } catch (e) { ::caught = e; }"
                  "::keep = null; ::after <- array(1000, 7);"));
  EXPECT_EQ(g_handled, 0);
  EXPECT_EQ(Int("::caught == \"not enough memory\" ? 1 : 0"), 1);
  EXPECT_EQ(Int("::after[999]"), 7);
}

TEST_F(MemoryBound, TheHostIsNeverRefusedAndNoBoundMeansNone) {
  EXPECT_FALSE(Run("::keep <- []; while (true) ::keep.push(array(100000));"));
  // Past the bound the host still makes values; only scripts are refused.
  sq_newarray(v, 200000);
  sq_pushstring(v, std::string(100000, 'h').c_str(), -1);
  sq_pop(v, 2);
  EXPECT_TRUE(Run("::keep <- null;"));
  sq_setmemorylimit(v, 0);
  EXPECT_TRUE(Run("::keep <- array(2000000); ::keep = null;"));
  EXPECT_EQ(g_handled, 1);
}

}  // namespace

namespace {

// A native that builds a value for its caller: an array of the size asked.
SQInteger MakeArray(HSQUIRRELVM v) {
  SQInteger n = 0;
  sq_getinteger(v, 2, &n);
  sq_newarray(v, n);
  return 1;
}

// A native that runs out of memory unwinds to the VM, which gives its caller the script error
// with the stack as it was; called straight from the host it fails the call and is reported.
TEST_F(MemoryBound, ANativeThatRunsOutFailsItsCallAndLeavesTheStackWhole) {
  sq_pushroottable(v);
  sq_pushstring(v, "makearray", -1);
  sq_newclosure(v, MakeArray, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);

  // From a script: the error reaches the script, and the host's view of the stack is as before.
  const char *text = "::keep <- makearray(2000000);";
  const SQInteger top = sq_gettop(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text, (SQInteger)strlen(text), "memory", SQTrue)));
  sq_pushroottable(v);
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQTrue)));
  EXPECT_EQ(sq_gettop(v), top + 1);  // the closure called
  sq_settop(v, top);
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_lasthandled, "not enough memory");
  EXPECT_TRUE(Run("::caught <- null; try { makearray(2000000); } catch (e) { ::caught = e; }"));
  EXPECT_EQ(Int("::caught == \"not enough memory\" ? 1 : 0"), 1);
  EXPECT_EQ(Int("makearray(3).len()"), 3);

  // Straight from the host: the call fails with the error instead of throwing past it.
  g_handled = 0;
  sq_pushroottable(v);
  sq_pushstring(v, "makearray", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  sq_pushroottable(v);
  sq_pushinteger(v, 2000000);
  SQRESULT result = SQ_OK;
  EXPECT_NO_THROW(result = sq_call(v, 2, SQTrue, SQTrue));
  EXPECT_TRUE(SQ_FAILED(result));
  EXPECT_EQ(sq_gettop(v), top + 2);  // the root table and the closure
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_lasthandled, "not enough memory");
  sq_settop(v, top);
  EXPECT_LE(sq_getmemoryused(v), kBound);
  EXPECT_EQ(Int("makearray(3).len()"), 3);
}

}  // namespace

namespace {

std::string Repeat(const std::string &piece, int n, const std::string &separator) {
  std::string out;
  for (int i = 0; i < n; i++) out += (i ? separator : "") + piece + std::to_string(i);
  return out;
}

// What objects hold besides themselves counts too: a closure's default parameters and outer
// values, the traps of a generator suspended inside try blocks. Each script stops after taking
// some four times the bound that way (a bound that missed them would let it end without
// error), or earlier with the error.
TEST_F(MemoryBound, WhatObjectsHoldBesidesThemselvesCounts) {
  const std::string defaults = "function(" + Repeat("a", 200, "=0, ") + "=0) {}";
  const std::string outers = "local " + Repeat("v", 200, "=0, ") + "=0;";
  const std::string sum = Repeat("v", 200, "+");
  std::string traps = "function gen() { ";
  for (int i = 0; i < 70; i++) traps += "try { ";
  traps += "yield 1;";
  for (int i = 0; i < 70; i++) traps += " } catch (e) {}";
  traps += " }";
  const std::string cases[] = {
      "::keep <- []; for (local i = 0; i < 10000; ++i) ::keep.push(" + defaults + ");",
      outers + "::keep <- []; for (local i = 0; i < 10000; ++i) ::keep.push(function() { return " + sum + "; });",
      traps + "::keep <- []; for (local i = 0; i < 15000; ++i) { local g = gen(); resume g; ::keep.push(g); }",
  };
  for (const std::string &text : cases) {
    g_handled = 0;
    EXPECT_FALSE(Run(text.c_str())) << text.substr(0, 80);
    EXPECT_EQ(g_lasthandled, "not enough memory") << text.substr(0, 80);
    EXPECT_LE(sq_getmemoryused(v), kBound);
    EXPECT_TRUE(Run("::keep <- null;"));
    EXPECT_LT(sq_getmemoryused(v), kBound / 4) << text.substr(0, 80);
  }
}

}  // namespace

namespace {

std::string Times(const std::string &piece, int n) {
  std::string out;
  out.reserve(piece.size() * (size_t)n);
  for (int i = 0; i < n; i++) out += piece;
  return out;
}

// The compiler's working memory counts while it compiles: each source here ends in a syntax
// error, so a compiler that took its memory uncounted would only report that error. Counted,
// it runs out first, is told "not enough memory", stays within the bound and gives it all back.
TEST_F(MemoryBound, TheCompilersWorkingMemoryCountsAndIsGivenBack) {
  std::string literals;
  for (int i = 0; i < 120000; i++) literals += "a=" + std::to_string(10000000000LL + i) + ";";
  const std::string sources[] = {
      Times("a=1;", 300000) + "}",                      // code and line records
      literals + "}",                                   // the literal table and its index
      "a=1" + Times("0", 5000000) + ".5}",              // the text of one number
      "a=\"" + Times("s", 3000000) + "\"}",             // the text of one string
      "while(1){" + Times("break;", 300000) + "}}",     // the jumps out of a loop
  };
  const SQUnsignedInteger before = sq_getmemoryused(v);
  for (const std::string &source : sources) {
    sq_pushroottable(v);
    sq_pushstring(v, "src", -1);
    sq_pushstring(v, source.c_str(), (SQInteger)source.size());
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    g_handled = 0;
    EXPECT_FALSE(Run("::fn <- compilestring(::src);")) << source.substr(0, 40);
    EXPECT_EQ(g_lasthandled, "not enough memory") << source.substr(0, 40);
    EXPECT_LE(sq_getmemoryused(v), kBound);
    EXPECT_TRUE(Run("::src <- null;"));
    EXPECT_LT(sq_getmemoryused(v), before + (64u << 10)) << source.substr(0, 40);
  }
  // A source within the bound compiles, and its function is counted.
  EXPECT_TRUE(Run("::fn <- compilestring(\"return 7;\");"));
  EXPECT_EQ(Int("::fn()"), 7);
}

}  // namespace

namespace {

// The written form of a compiled function, and where the reader stands in it.
struct Written {
  std::string bytes;
  size_t at = 0;
};
Written g_written;

SQInteger WriteBytes(SQUserPointer, SQUserPointer data, SQInteger size) {
  g_written.bytes.append(static_cast<const char *>(data), (size_t)size);
  return size;
}

SQInteger ReadBytes(SQUserPointer, SQUserPointer data, SQInteger size) {
  const size_t n = std::min((size_t)size, g_written.bytes.size() - g_written.at);
  memcpy(data, g_written.bytes.data() + g_written.at, n);
  g_written.at += n;
  return (SQInteger)n;
}

// A native that reads the written function back: a new closure at each call.
SQInteger ReadBack(HSQUIRRELVM v) {
  g_written.at = 0;
  return SQ_SUCCEEDED(sq_readclosure(v, ReadBytes, nullptr)) ? 1 : SQ_ERROR;
}

// A closure read back from its written form is counted as the same closure compiled is: 2000
// of each, kept, take the count up by as much (a reader that left its function records out
// of the count would show a fraction of it).
TEST_F(MemoryBound, AClosureReadBackCountsAsTheSameClosureCompiled) {
  const char *source = "local a = 1; local b = [a, a + 1.5, 'x', \"text\"]; return function() { return b; };";
  g_written = Written();
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, source, (SQInteger)strlen(source), "memory", SQTrue)));
  ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, WriteBytes, nullptr)));
  sq_pop(v, 1);
  sq_pushroottable(v);
  sq_pushstring(v, "readback", -1);
  sq_newclosure(v, ReadBack, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "src", -1);
  sq_pushstring(v, source, -1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  SQUnsignedInteger grew[2] = {};
  const char *makers[2] = {"compilestring(::src, \"memory\")", "readback()"};
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(Run("::keep <- []; ::keep.resize(2000); ::keep.clear();"));
    const SQUnsignedInteger before = sq_getmemoryused(v);
    const std::string text = std::string("for (local i = 0; i < 2000; ++i) ::keep.push(") + makers[i] + ");";
    ASSERT_TRUE(Run(text.c_str())) << g_lasthandled;
    grew[i] = sq_getmemoryused(v) - before;
    EXPECT_TRUE(Run("::keep <- null;"));
  }
  EXPECT_GT(grew[0], 2000u * 200);
  EXPECT_GE(grew[1], grew[0] - grew[0] / 10) << "compiled: " << grew[0] << ", read back: " << grew[1];
}

// Weak references count in every build: 100,000 of objects that already exist, stored in an
// array that is already as long, take the count past a bound 1 MB above what the objects and
// the array hold.
TEST_F(MemoryBound, WeakReferencesCountAgainstTheBound) {
  sq_setmemorylimit(v, 0);
  ASSERT_TRUE(Run("::objs <- []; for (local i = 0; i < 100000; ++i) ::objs.push({}); ::refs <- array(100000);"));
  sq_setmemorylimit(v, sq_getmemoryused(v) + (1u << 20));
  EXPECT_FALSE(Run("foreach (i, o in ::objs) ::refs[i] = o.weakref();"));
  EXPECT_EQ(g_lasthandled, "not enough memory");
  EXPECT_TRUE(Run("::refs = null; ::objs = null;"));
}

}  // namespace

// The heap's own count of the bytes it has handed out, where the sanitizers keep one.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// What a script makes and keeps is counted nearly whole: for each shape, the bytes the heap
// hands out while 4000 are made stay within a quarter more than the bytes counted for them.
// A structure held outside the count (weak references, a class's members, a compiled
// function's tables) would show here as heap bytes that the count misses.
TEST_F(MemoryBound, WhatAScriptKeepsIsCountedNearlyWhole) {
  if (!__sanitizer_get_current_allocated_bytes) GTEST_SKIP() << "the heap keeps no count of its own";
  sq_setmemorylimit(v, 0);
  const char *shapes[] = {
      "for (local i = 0; i < 4000; ++i) ::keep.push({}.weakref());",
      "for (local i = 0; i < 4000; ++i) ::keep.push([].weakref());",
      "local c = class {}; ::keep.push(c); for (local i = 0; i < 4000; ++i) c.newmember(i, i);",
      "local c = class {}; ::keep.push(c); for (local i = 0; i < 4000; ++i) c[\"m\" + i] <- i;",
      "for (local i = 0; i < 4000; ++i) ::keep.push(compilestring(\"local a = \" + i + \"; return [a, a + 1.5, 'x'];\"));",
      "for (local i = 0; i < 4000; ++i) { local a = i; ::keep.push(function() { return a; }); }",
      "for (local i = 0; i < 4000; ++i) ::keep.push(\"text number \" + i);",
  };
  for (const char *shape : shapes) {
    ASSERT_TRUE(Run("::keep <- []; ::keep.resize(5000); ::keep.clear();"));
    const size_t heap = __sanitizer_get_current_allocated_bytes();
    const SQUnsignedInteger counted = sq_getmemoryused(v);
    ASSERT_TRUE(Run(shape)) << shape;
    const double heapGrew = double(__sanitizer_get_current_allocated_bytes() - heap);
    const double countGrew = double(sq_getmemoryused(v) - counted);
    EXPECT_LE(heapGrew, countGrew * 1.25 + 4096) << shape << ": the heap grew " << heapGrew << ", the count " << countGrew;
    EXPECT_TRUE(Run("::keep <- null;"));
  }
}

}  // namespace

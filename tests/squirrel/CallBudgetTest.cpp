// The budget of a host's call: endless scripts of every shape stop with an error that the
// script cannot catch, the VM stays usable, and a cancel from another thread or the deadline
// stops a script that runs without a budget, whatever its natives or its instructions do; the
// work that grows with the data inside one instruction is charged.
#include "squirrel.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

// How long a call that only a deadline, a cancel or the budget ends may run before the test
// gives up on it: a safety net, far past what any of them takes under the sanitizers on a busy
// machine, which never decides a test that passes.
constexpr double kNetSeconds = 60;

int g_handled = 0;
// Set when a test gives up on a call that did not stop: the waiting natives stop waiting.
std::atomic<bool> g_givenup{false};
std::string g_lasthandled;

SQInteger RecordingErrorHandler(HSQUIRRELVM v) {
  g_handled++;
  const SQChar *s = "";
  if (sq_gettop(v) >= 2) sq_getstring(v, 2, &s);
  g_lasthandled = s;
  return 0;
}

class CallBudget : public ::testing::Test {
 protected:
  void SetUp() override {
    g_handled = 0;
    g_lasthandled.clear();
    g_givenup = false;
    v = sq_open(1024);
    sq_newclosure(v, RecordingErrorHandler, 0);
    sq_seterrorhandler(v);
  }
  void TearDown() override { sq_close(v); }
  bool Run(const char *text) {
    SQInteger top = sq_gettop(v);
    if (SQ_FAILED(sq_compilebuffer(v, text, (SQInteger)strlen(text), "budget", SQTrue))) return false;
    sq_pushroottable(v);
    bool ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    sq_settop(v, top);
    return ok;
  }
  // Run on another thread, for calls that only a deadline or a cancel ends: one that has not
  // ended after `seconds` fails the test, which then cancels it (and stops the natives'
  // waits); one that a cancel does not end either ends the test program.
  bool RunBounded(const char *text, double seconds = kNetSeconds) {
    auto run = std::async(std::launch::async, [this, text] { return Run(text); });
    if (run.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
      ADD_FAILURE() << "the call did not stop within " << seconds << " s: " << text;
      g_givenup = true;
      sq_cancelscripts(v, SQTrue);
      if (run.wait_for(std::chrono::duration<double>(kNetSeconds)) != std::future_status::ready) {
        std::fprintf(stderr, "a cancelled call did not stop either: %s\n", text);
        std::abort();
      }
    }
    return run.get();
  }
  // Runs `text` under a deadline of `seconds` (on another thread, given up after the net):
  // stopped, told once as past its time limit.
  void ExpectStoppedByDeadline(const char *text, double seconds) {
    g_handled = 0;
    sq_setcallbudget(v, 0);
    sq_setcalldeadline(v, int(seconds * 1000));
    EXPECT_FALSE(RunBounded(text));
    sq_setcalldeadline(v, 0);
    if (g_givenup) return;
    EXPECT_EQ(g_lasthandled, "the script ran past its time limit");
    EXPECT_EQ(g_handled, 1);
  }
  // Runs `text` while another thread cancels the scripts after `after` seconds (given up after
  // the net): stopped, told once as cancelled.
  void ExpectStoppedByCancel(const char *text, double after) {
    g_handled = 0;
    sq_setcallbudget(v, 0);
    std::thread canceller([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(after));
      sq_cancelscripts(v, SQTrue);
    });
    EXPECT_FALSE(RunBounded(text));
    canceller.join();
    EXPECT_EQ(g_lasthandled, "the script was cancelled");
    EXPECT_EQ(g_handled, 1);
    sq_cancelscripts(v, SQFalse);
    sq_setcallbudget(v, 0);
  }
  void SetGlobalNative(const char *name, SQFUNCTION f) {
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
  }
  HSQUIRRELVM v = nullptr;
};

TEST_F(CallBudget, EndlessScriptsOfEveryShapeStopOnceAndTheVmGoesOn) {
  const char *cases[] = {
      "while (true) {}",
      "for (;;) {}",
      "do {} while (1);",
      "local i = 0; while (true) { i++; if (i < 0) break; }",
      "foreach (k, v in [1, 2]) { while (1) {} }",
      "function g() { while (true) yield 1; } foreach (x in g()) {}",
      "function f() { return f(); } f();",                                   // tail calls
      "function t(n) { return n == 0 ? 0 : t(n - 1) + t(n - 1); } t(80);",  // bounded depth, endless width
      "while (true) { try { while (true) {} } catch (e) {} }",
      "while (true) { try { throw 1; } catch (e) { } }",
      "[3, 1, 2].sort(function(a, b) { while (true) {} });",
      "local t = newthread(function() { while (true) {} }); t.call();",
  };
  for (const char *text : cases) {
    g_handled = 0;
    sq_setcallbudget(v, 200000);
    EXPECT_FALSE(Run(text)) << text;
    EXPECT_TRUE(sq_callbudgetspent(v)) << text;
    EXPECT_EQ(g_handled, 1) << text;
    sq_setcallbudget(v, 0);
    EXPECT_FALSE(sq_callbudgetspent(v));
    EXPECT_TRUE(Run("x <- 0; for (local i = 0; i < 1000; i++) x += i;")) << text;
  }
  EXPECT_EQ(g_lasthandled, "the script ran past its budget of instructions");
}

TEST_F(CallBudget, ScriptsWithinTheBudgetRunToTheirEnd) {
  sq_setcallbudget(v, 5000);
  EXPECT_TRUE(Run("x <- 0; for (local i = 0; i < 4000; i++) x += i;"));
  EXPECT_FALSE(sq_callbudgetspent(v));
  sq_setcallbudget(v, 5000);
  EXPECT_FALSE(Run("x <- 0; for (local i = 0; i < 6000; i++) x += i;"));
  EXPECT_TRUE(sq_callbudgetspent(v));
  sq_setcallbudget(v, 0);
}

TEST_F(CallBudget, ACancelFromAnotherThreadStopsAScriptWithoutBudget) {
  std::atomic<bool> started{false};
  sq_pushroottable(v);
  sq_pushstring(v, "started", -1);
  sq_pushuserpointer(v, &started);
  sq_newclosure(
      v,
      [](HSQUIRRELVM vm) -> SQInteger {
        SQUserPointer p = nullptr;
        sq_getuserpointer(vm, -1, &p);
        static_cast<std::atomic<bool> *>(p)->store(true);
        return 0;
      },
      1);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  std::thread canceller([&] {
    while (!started.load()) std::this_thread::yield();
    sq_cancelscripts(v, SQTrue);
  });
  EXPECT_FALSE(Run("started(); while (true) {}"));
  canceller.join();
  EXPECT_EQ(g_lasthandled, "the script was cancelled");
  EXPECT_FALSE(Run("x <- 1;"));  // the cancel holds until it is cleared
  sq_cancelscripts(v, SQFalse);
  sq_setcallbudget(v, 0);
  EXPECT_TRUE(Run("x <- 1;"));
}

TEST_F(CallBudget, ADeadlineStopsAScriptWithoutBudgetOnceAndTheVmGoesOn) {
  sq_setcalldeadline(v, 20);
  EXPECT_FALSE(RunBounded("while (true) { try { while (true) {} } catch (e) {} }"));
  EXPECT_TRUE(sq_callbudgetspent(v));
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_lasthandled, "the script ran past its time limit");
  sq_setcalldeadline(v, 0);
  sq_setcallbudget(v, 0);
  EXPECT_TRUE(Run("x <- 0; for (local i = 0; i < 100000; i++) x += i;"));
}

// One native's long work (a sort of a million floats, some twenty million comparisons) stops
// part way when the deadline passes or the host asks to stop: the statement after it never runs.
TEST_F(CallBudget, ANativesLongWorkStopsAtTheDeadlineOrAtTheHostsRequest) {
  ASSERT_TRUE(Run("a <- array(1 << 20, 0.5); foreach (i, _ in a) a[i] = -0.5 * i;"));
  static bool asked = false;
  const struct {
    const char *name;
    void (*arm)(HSQUIRRELVM);
    const char *error;
  } cases[] = {
      {"deadline", [](HSQUIRRELVM vm) { sq_setcalldeadline(vm, 1); }, "the script ran past its time limit"},
      {"request",
       [](HSQUIRRELVM vm) {
         sq_setinterrupthook(vm, [](HSQUIRRELVM) -> SQBool { return asked = true; });
       },
       "the script was cancelled"},
  };
  for (const auto &c : cases) {
    g_handled = 0;
    c.arm(v);
    EXPECT_FALSE(RunBounded("a.sort(); sorted <- true;")) << c.name;
    EXPECT_EQ(g_lasthandled, c.error) << c.name;
    EXPECT_EQ(g_handled, 1) << c.name;
    sq_setcalldeadline(v, 0);
    sq_setinterrupthook(v, nullptr);
    sq_cancelscripts(v, SQFalse);
    sq_setcallbudget(v, 0);
    EXPECT_FALSE(Run("sorted;")) << c.name << ": the sort went on to its end";
  }
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Run("x <- a.len();"));
}

// Natives that only wait: one that sleeps 50 ms a call and never charges, one that waits
// two seconds in steps, asking at each step whether to go on with a charge of nothing. Called
// without end (in a loop, under a try, in a sort's comparator, on a thread of the VM), each
// is stopped by the deadline, and by a cancel from another thread; told once, and the VM goes
// on.
SQInteger WaitAWhile(HSQUIRRELVM) {
  if (!g_givenup) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}

SQInteger WaitAskingAsItGoes(HSQUIRRELVM vm) {
  for (int step = 0; step < 200 && !g_givenup; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (SQ_FAILED(sq_chargework(vm, 0))) return SQ_ERROR;
  }
  return 0;
}

TEST_F(CallBudget, ANativeThatOnlyWaitsIsStoppedByTheDeadlineOrACancel) {
  SetGlobalNative("wait", WaitAWhile);
  SetGlobalNative("waitasking", WaitAskingAsItGoes);
  const char *scripts[] = {
      "while (true) wait();",
      "while (true) { try { wait(); } catch (e) {} }",
      "[3, 1, 2].sort(function(a, b) { while (true) wait(); });",
      "local t = newthread(function() { while (true) wait(); }); t.call();",
      "waitasking(); done <- true;",
  };
  constexpr double kDeadline = 0.3;
  for (const char *text : scripts) {
    SCOPED_TRACE(text);
    ExpectStoppedByDeadline(text, kDeadline);
    if (g_givenup) return;
    ExpectStoppedByCancel(text, kDeadline);
    EXPECT_TRUE(Run("x <- 0; wait(); for (local i = 0; i < 1000; i++) x += i;"));
  }
  EXPECT_FALSE(Run("done;"));
}

// Time that passes inside single instructions, without a tick or a charge (here a debug hook
// that takes 2 ms at every line, so that a slice of the budget would take some four minutes,
// past the test's net), is seen at the next call or backward jump: a deadline of a tenth of a
// second, or a cancel from another thread, stops the loop, in the main thread of the VM and in
// a thread of its own. The cancel comes first, to a VM that was never given a deadline.
void SlowLines(HSQUIRRELVM, SQInteger type, const SQChar *, SQInteger, const SQChar *) {
  if (type == 'l' && !g_givenup) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST_F(CallBudget, TimeSpentInsideInstructionsIsSeenAtTheNextCallOrBackwardJump) {
  sq_enabledebuginfo(v, SQTrue);
  sq_setnativedebughook(v, SlowLines);
  const char *scripts[] = {
      "local i = 0;\nwhile (true) {\n  i++;\n}",
      "function f() {\n  return 1;\n}\nfor (;;) f();",
      "local t = newthread(function() {\n  local i = 0;\n  while (true) {\n    i++;\n  }\n});\nt.call();",
  };
  constexpr double kWait = 0.1;
  for (const char *text : scripts) {
    SCOPED_TRACE(text);
    ExpectStoppedByCancel(text, kWait);
    if (g_givenup) return;
  }
  for (const char *text : scripts) {
    SCOPED_TRACE(text);
    ExpectStoppedByDeadline(text, kWait);
    if (g_givenup) return;
  }
}

// The work that grows with the data inside one instruction is charged: a membership test on a
// table whose keys share one chain (small integers 512 apart in a table of 512 nodes), making a
// long text anew (its bytes copied, made and hashed), a delegate chain walked by a lookup, a
// class's long line of bases walked by instanceof. And keys an author writes do not share a
// chain: texts of a few hundred bytes that differ only past a long common start, integers that differ only above
// bit 32 and fractions 0.00001 apart are looked up at the cost of a tick or two each, and a table
// that grows without end, keyed by such fractions, is stopped by its budget.
TEST_F(CallBudget, WorkInsideInstructionsIsChargedAndNaturalKeysDoNotShareAChain) {
  ASSERT_TRUE(Run("pad <- \"\"; for (local i = 0; i < 1000; i++) pad += \"x\";"
                  "long <- {}; for (local i = 10000; i < 14000; i++) long[pad + i] <- i;"
                  "missing <- pad + 20000;"
                  "shared <- {}; for (local i = -128; i < 127; i++) shared[i * 512] <- i;"
                  "path <- pad.slice(0, 200); paths <- {}; for (local i = 10000; i < 14000; i++) paths[path + i] <- i;"
                  "nopath <- path + 20000;"
                  "high <- {}; for (local i = 0; i < 20000; i++) high[i << 32] <- i;"
                  "frac <- {}; local f = 0.5; for (local i = 0; i < 20000; i++) { frac[f] <- i; f += 0.00001; }"
                  "deep <- {}; for (local i = 0; i < 999; i++) { local d = {}; d.setdelegate(deep); deep = d; }"
                  "class Base {} ; top <- Base; for (local i = 0; i < 2000; i++) top = class extends top {};"
                  "inst <- top();"));
  constexpr SQInteger kBudget = 1000000;
  const struct {
    const char *name;
    const char *body;
    SQInteger most;   // rounds at most within the budget (what they cost at least)
    SQInteger least;  // rounds at least (what they cost at most)
  } cases[] = {
      {"membership along a shared chain", "((127 * 512) in shared);", kBudget / 250, 1},
      // (Its interning walks the chain of the 4000 texts of the same length in `long`, of which
      // a tenth or so share its hash: texts past 256 bytes hash some 32 of their characters.)
      {"a long text made anew", "local s = pad + (20000 + n);", kBudget / 150, kBudget / 8000},
      {"membership of long texts apart past their start", "(nopath in paths);", kBudget, kBudget / 20},
      {"a lookup through a thousand delegates", "deep.len;",
       kBudget / 900, 1},
      // The bases are walked SQ_WORK_MOVED_ELEMENTS_PER_TICK a tick.
      {"instanceof along two thousand bases", "inst instanceof Base;", kBudget * SQ_WORK_MOVED_ELEMENTS_PER_TICK / 1500, 1},
      {"membership of integers apart above bit 32", "((n % 20000) << 32) in high;", kBudget, kBudget / 20},
      {"membership of fractions 0.00001 apart", "(0.25 in frac);", kBudget, kBudget / 20},
      // A key moved by a rebuild costs 16 ticks, besides the nodes visited and made (some 7
      // ticks a key): without its charge a key would cost a third of that.
      {"a table keyed by fractions", "t[f] <- 1; f += 0.00001;", kBudget / 16, 1},
      // A text doubled up to 1 MB: its blocks are made and copied at the block rate, some 8,000
      // ticks a round, besides the pages the system hands out afresh, which count as written
      // byte by byte (none when it hands out none; under a sanitizer's allocator, all). The
      // block rate and the pages are told apart in the tests of the natives' charges.
      {"a text doubled past 64 KB", "local s = \"ab\"; while (s.len() < (1 << 20)) s += s;", kBudget / 8000,
       1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_handled = 0;
    ASSERT_TRUE(Run("n <- 0;"));
    sq_setcallbudget(v, kBudget);
    EXPECT_FALSE(RunBounded((std::string("local t = {}, f = 0.25; while (true) { ++n; ") + c.body + " }").c_str()));
    sq_setcallbudget(v, 0);
    EXPECT_EQ(g_lasthandled, "the script ran past its budget of instructions");
    EXPECT_EQ(g_handled, 1);
    ASSERT_TRUE(Run("rounds <- n;"));
    sq_pushroottable(v);
    sq_pushstring(v, "rounds", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    SQInteger rounds = 0;
    sq_getinteger(v, -1, &rounds);
    sq_pop(v, 2);
    EXPECT_LE(rounds, c.most) << "charged less than its work";
    EXPECT_GE(rounds, c.least) << "charged more than its work";
  }
}

// The clock's beat is a thread that runs until the process is gone, past the destruction of its
// statics at the end. A VM with a deadline left open then (a static one, closed last) is still
// beaten while the end waits on something. Run in a program of its own (the beat lives there
// from its first deadline on); the address checker of the sanitizer build sees what the beat
// touches once it is freed.
HSQUIRRELVM g_lastvm = nullptr;

// Waits some five beats of the clock.
void WaitThenCloseTheLastVm() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  sq_close(g_lastvm);
}

TEST(CallBudgetDeathTest, TheBeatRunsSafelyWhileTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered before the beat's first use, so run after its statics would be destroyed.
        std::atexit(WaitThenCloseTheLastVm);
        g_lastvm = sq_open(1024);
        sq_setcalldeadline(g_lastvm, 60000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

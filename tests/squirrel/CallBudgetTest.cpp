// The budget of a host's call: endless scripts of every shape stop with an error that the
// script cannot catch, the VM stays usable, and a cancel from another thread stops a script
// that runs without a budget.
#include "squirrel.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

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

class CallBudget : public ::testing::Test {
 protected:
  void SetUp() override {
    g_handled = 0;
    g_lasthandled.clear();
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
  EXPECT_FALSE(Run("while (true) { try { while (true) {} } catch (e) {} }"));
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
    EXPECT_FALSE(Run("a.sort(); sorted <- true;")) << c.name;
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

}  // namespace

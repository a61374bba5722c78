// A host's interrupt hook may take longer than a beat of the clock (10 ms): the game's asks the
// window system whether its window was asked to close, which a busy X server answers in 12-15 ms.
// Beats that come while the hook runs leave their debt in the ticks; it is paid back before the
// budget is counted, so a script well inside its budget runs to its end however slow the hook.
#include "squirrel.h"
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<int> g_hookcalls{0};
int g_handled = 0;
std::string g_lasthandled;

// As long as the game's hook on a busy display: longer than a beat, so one comes while it runs.
SQBool SlowHook(HSQUIRRELVM) {
  g_hookcalls++;
  std::this_thread::sleep_for(std::chrono::milliseconds(14));
  return SQFalse;
}

SQInteger HookCalls(HSQUIRRELVM v) {
  sq_pushinteger(v, g_hookcalls.load());
  return 1;
}

SQInteger RecordingErrorHandler(HSQUIRRELVM v) {
  g_handled++;
  const SQChar *s = "";
  if (sq_gettop(v) >= 2) sq_getstring(v, 2, &s);
  g_lasthandled = s;
  return 0;
}

// Scripts that go on until the hook has been asked eight times, some 0.2 s (each ask with at
// least one beat in it): a loop of native calls, one of backward jumps between them, a loop of
// script calls, a loop on a thread of the VM, and a native that charges its work as it goes (a
// sort, which meets the beats inside its charges). They take a few million ticks at most, a few
// hundredths of the budget; a deadline is set too, far off (a safety net the test never meets),
// as the game sets one.
TEST(SlowInterruptHook, AScriptWellInsideItsBudgetIsNotStoppedByTheBeatsThatComeDuringTheHook) {
  HSQUIRRELVM v = sq_open(1024);
  sq_newclosure(v, RecordingErrorHandler, 0);
  sq_seterrorhandler(v);
  sq_pushroottable(v);
  sq_pushstring(v, "hookcalls", -1);
  sq_newclosure(v, HookCalls, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  sq_setinterrupthook(v, SlowHook);
  const char *scripts[] = {
      "while (hookcalls() < 8) {}",
      "local n = 0; while (hookcalls() < 8) { for (local i = 0; i < 1000; i++) n++; }",
      ("function f(x) { return x + 1; } local n = 0;"
       "while (hookcalls() < 8) { for (local i = 0; i < 100; i++) n = f(n); }"),
      "local t = newthread(function() { while (hookcalls() < 8) {} }); t.call();",
      "local a = array(20000); foreach (i, _ in a) a[i] = -i; while (hookcalls() < 8) a.sort();",
  };
  constexpr SQInteger kBudget = 200000000;
  for (const char *text : scripts) {
    SCOPED_TRACE(text);
    g_handled = 0;
    g_lasthandled.clear();
    g_hookcalls = 0;
    sq_setcallbudget(v, kBudget);
    sq_setcalldeadline(v, 60000);
    SQInteger top = sq_gettop(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text, (SQInteger)strlen(text), "hook", SQTrue)));
    sq_pushroottable(v);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue))) << g_lasthandled;
    sq_settop(v, top);
    EXPECT_FALSE(sq_callbudgetspent(v));
    EXPECT_EQ(g_handled, 0) << g_lasthandled;
    EXPECT_GE(g_hookcalls.load(), 8);
  }
  sq_setcalldeadline(v, 0);
  sq_setinterrupthook(v, nullptr);
  sq_close(v);
}

}  // namespace

// Script VM speed on standard script benchmarks: recursion, arithmetic loops, tables and arrays,
// string building and method calls on class instances.
#include "squirrel.h"
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// Plain double recursion with no memo: fib(24) takes 150049 calls to reach 46368, so call and
// return overhead dominates the time.
const char *const kFib = "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } return fib(24);";
const char *const kLoops =
    "local s = 0; for (local i = 0; i < 1000000; i++) { s += i * 3 % 7; s = s ^ (i & 255); } return s;";
// The <- operator creates the slot, since plain assignment to a missing key is a runtime error in
// Squirrel. The sum is 0 + ... + 19999 = 199990000 in whatever order foreach visits the table.
const char *const kTables =
    "local t = {}; for (local i = 0; i < 20000; i++) t[\"k\" + i] <- i;"
    "local a = []; foreach (k, v in t) a.push(v); a.sort(); local s = 0; foreach (v in a) s += v; return s;";
const char *const kStrings =
    "local s = \"\"; for (local i = 0; i < 5000; i++) s += i.tostring(); return s.len();";
// Each add returns a new P, so instance creation and release are timed along with the method call.
const char *const kMethods =
    "class P { x = 0; y = 0; constructor(a, b) { x = a; y = b; } function add(o) { return P(x + o.x, y + o.y); } "
    "function len2() { return x * x + y * y; } }"
    "local p = P(0, 0), d = P(1, 2); for (local i = 0; i < 100000; i++) p = p.add(d); return p.len2();";

void RunScript(benchmark::State &state, const char *text) {
  HSQUIRRELVM v = sq_open(1024);
  if (SQ_FAILED(sq_compilebuffer(v, text, (SQInteger)strlen(text), "bench", SQTrue))) {
    state.SkipWithError("compile failed");
    sq_close(v);
    return;
  }
  for (auto _ : state) {
    // The closure compiled once above stays on the stack for all iterations. Each run pushes a
    // copy of it and the root table as its this, the one argument counted by sq_call. A successful
    // call leaves the copy and the result, which the pop of 2 removes.
    sq_push(v, -1);
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) state.SkipWithError("run failed");
    sq_pop(v, 2);
  }
  sq_close(v);
}

void BM_Fib(benchmark::State &s) { RunScript(s, kFib); }
void BM_ArithmeticLoop(benchmark::State &s) { RunScript(s, kLoops); }
void BM_TablesAndArrays(benchmark::State &s) { RunScript(s, kTables); }
void BM_StringBuilding(benchmark::State &s) { RunScript(s, kStrings); }
void BM_MethodCalls(benchmark::State &s) { RunScript(s, kMethods); }

BENCHMARK(BM_Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablesAndArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

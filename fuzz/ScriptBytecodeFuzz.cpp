// libFuzzer target: the bytecode reader, its verifier and the interpreter. A compiled script
// that uses most instructions is damaged at the places the input names; the reader must refuse
// or accept the result without reading out of bounds, whatever it accepts must pass
// verification again when written and read back, and must run (under a budget, as the game
// runs scripts) to its end or to a script error.
#include "ScriptStream.h"
#include "squirrel.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace fuzzscript;

namespace {

// Calls and backward jumps one run may make: damaged jumps easily make endless loops.
const SQInteger kRunBudget = 5000;

// Runs the closure on top of the stack with the root table as `this`, then pops it.
void RunTop(HSQUIRRELVM v) {
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_setcallbudget(v, kRunBudget);
  sq_call(v, 1, SQFalse, SQFalse);
  sq_setcallbudget(v, 0);
  sq_settop(v, top - 1);
}

const char kSeed[] =
    "local t = { a = 1, b = [1, 2, 3] }; local s = 0;"
    "foreach (k, v in t.b) s += v * k;"
    "class A { x = 1; static y = 2; constructor(v) { x = v; } function get() { return x; } }"
    "class B extends A { function get() { return base.get() + 1; } }"
    "function g(n = 3) { for (local i = 0; i < n; i++) yield i; }"
    "try { foreach (v in g()) s += v; throw \"e\"; } catch (e) { s += e.len(); }"
    "local f = @(a, ...) a + vargv.len(); s += f(1, 2, 3) + B(4).get();"
    "while (s > 100) s -= 7; return typeof s + (s <=> 3) + (t instanceof A) + (\"a\" in t);";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  HSQUIRRELVM v = sq_open(1024);
  Stream seed;
  if (SQ_SUCCEEDED(sq_compilebuffer(v, kSeed, (SQInteger)strlen(kSeed), "seed", SQFalse)) &&
      SQ_SUCCEEDED(sq_writeclosure(v, Write, &seed))) {
    sq_pop(v, 1);
    // Each three input bytes: a position in the stream (16 bits) and a byte to put there.
    for (size_t i = 0; i + 2 < size; i += 3) {
      size_t at = ((size_t)data[i] | ((size_t)data[i + 1] << 8)) % seed.data.size();
      seed.data[at] = (char)data[i + 2];
    }
    Stream in{seed.data};
    if (SQ_SUCCEEDED(sq_readclosure(v, Read, &in))) {
      Stream again;
      if (SQ_SUCCEEDED(sq_writeclosure(v, Write, &again))) {
        Stream back{again.data};
        if (SQ_FAILED(sq_readclosure(v, Read, &back))) __builtin_trap();
        sq_pop(v, 1);
      }
      RunTop(v);
    }
    // The raw input as a whole stream as well.
    Stream raw{std::string((const char *)data, size)};
    if (SQ_SUCCEEDED(sq_readclosure(v, Read, &raw))) RunTop(v);
  }
  sq_close(v);
  return 0;
}

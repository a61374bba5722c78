// suspend() inside a metamethod, a sort comparator or a native's callback, in a thread: the
// thread's frames cannot be kept across the native call, so the call fails with its own text
// and the thread is idle again. Inside a class, the bare name `suspend` is looked up through
// `this` first: with a _get that looks it up again without end, the calls overflow instead.
class C {
  function _get(k) { ::suspend(k); return 1; }
  function _set(k, x) { ::suspend("set"); }
  function _unm() { ::suspend("unm"); return 0; }
  function _tostring() { ::suspend("tostring"); return "C"; }
  function _cmp(o) { ::suspend("cmp"); return 0; }
  function _call(t, a) { ::suspend("call"); return 0; }
  function _nexti(k) { ::suspend("nexti"); return null; }
}
local cases = [
  ["_get", function() { return C().foo; }],
  ["_set", function() { local c = C(); c.foo = 1; }],
  ["_unm", function() { return -C(); }],
  ["_tostring", function() { return C().tostring(); }],
  ["_cmp", function() { return C() < C(); }],
  ["_call", function() { local c = C(); return c(1); }],
  ["_nexti", function() { foreach (k, v in C()) {} }],
  ["sort", function() { return [3, 1, 2].sort(function(a, b) { ::suspend(a); return a <=> b; }); }],
  ["map", function() { return [1].map(function(x) { ::suspend(x); return x; }); }],
  ["after a wakeup", function() { ::suspend("first"); return -C(); }],
];
// Each failing thread reports its error as it goes; the results are printed at the end.
local out = "";
foreach (p in cases) {
  local th = newthread(p[1]);
  try {
    local r = th.call();
    if (r == "first") r = th.wakeup();
    out += p[0] + ": " + r + "\n";
  } catch (e) out += p[0] + ": " + e + "\n";
  out += "  " + th.getstatus() + "\n";
}
class Lookup { function _get(k) { return suspend(k); } }
try { Lookup().foo; } catch (e) out += "bare name in _get: " + e + "\n";
print(out);

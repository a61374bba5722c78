// Calls that go through native code (pcall, map, sort, tostring) or through metamethods nest
// the interpreter; at most 100 such levels are open at once, and the next fails with
// "Native stack overflow". A metamethod takes one level, a native that calls back two.
local depth = 0;
local function report(name, f) {
  depth = 0;
  try { f(); print(name + ": no error, depth " + depth + "\n"); } catch (e) print(name + ": " + e + ", depth " + depth + "\n");
}
function viapcall(n) { depth = n; local r = viapcall.pcall(this, n + 1); return r; }
report("pcall", @() viapcall(0));
function viapacall(n) { depth = n; return viapacall.pacall([this, n + 1]); }
report("pacall", @() viapacall(0));
function viamap(n) { depth = n; return [1].map(@(x) viamap(n + 1))[0]; }
report("map", @() viamap(0));
function viafilter(n) { depth = n; [1].filter(@(i, x) viafilter(n + 1)); }
report("filter", @() viafilter(0));
function viasort(n) { depth = n; [2, 1].sort(function(a, b) { viasort(n + 1); return 0; }); }
report("sort", @() viasort(0));
class ToString { function _tostring() { depth++; return this.tostring(); } }
report("_tostring", @() ToString().tostring());
class Get { function _get(k) { depth++; return this[k]; } }
report("_get", @() Get().a);
class Add { function _add(o) { depth++; return this + o; } }
report("_add", @() Add() + 1);
local dt = {}.setdelegate({ _get = function(k) { depth++; return dt[k]; } });
report("delegate _get", @() dt.zz);
function viacmp(n) { depth = n; local C = class { function _cmp(o) { viacmp(n + 1); return 0; } }; return C() < C(); }
report("_cmp", @() viacmp(0));
function vianexti(n) { depth = n; local C = class { function _nexti(i) { vianexti(n + 1); return null; } }; foreach (x in C()) {} }
report("_nexti", @() vianexti(0));
function viacall(n) { depth = n; local C = class { function _call(t) { return viacall(n + 1); } }; return C()(); }
report("_call", @() viacall(0));
// A level left is free again: the same recursion fails at the same depth twice.
report("pcall again", @() viapcall(0));
// Threads that call threads are bounded too (each thread reports its own error: quietly here).
seterrorhandler(function(e) {});
function viathread(n) { depth = n; return newthread(viathread).call(n + 1); }
report("threads", @() viathread(0));
report("pcall after threads", @() viapcall(0));

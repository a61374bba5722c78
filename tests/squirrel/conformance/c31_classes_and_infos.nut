// Metamethods of instances (_newslot hears every key), _cmp results, and what getinfos and the
// call stack tell about natives, closures and anonymous functions.
local function show(label, f) {
  try { local r = f(); print(label + " => " + (r == null ? "null" : r.tostring()) + "\n"); } catch (e) { print(label + " => error: " + e + "\n"); }
}
class A { x = 1; function _newslot(k, v) { print("newslot " + k + "=" + v + "\n"); } function _set(k, v) { print("set " + k + "\n"); } }
local a = A();
show("a.y <- 2", function() { a.y <- 2; return "done"; });
show("a.x <- 3", function() { a.x <- 3; return a.x; });
show("a.z = 4", function() { a.z = 4; return "done"; });
class B { x = 1; }
local b = B();
show("b.y <- 2", function() { b.y <- 2; return "done"; });
show("b.x <- 5", function() { b.x <- 5; return b.x; });
local t = {}.setdelegate({ _newslot = function(k, v) { print("tbl newslot " + k + "\n"); } });
show("t.q <- 1", function() { t.q <- 1; return t.len(); });
class C { function _cmp(o) { return 10; } function _typeof() { return "cee"; } function _tostring() { return "C!"; } }
show("C() < C()", @() C() < C());
show("C() > C()", @() C() > C());
show("C() <=> C()", @() C() <=> C());
show("typeof C()", @() typeof C());
show("C() + \"\"", @() C() + "");
show("C().tostring()", @() C().tostring());
foreach (fn in [print, array, [].push, "".len, @(a, b = 2) 1, function(a, ...) {}, function() {}]) {
  local i = fn.getinfos();
  local keys = []; foreach (k, v in i) keys.push(k); keys.sort();
  local s = "";
  foreach (k in keys) {
    local v = i[k];
    if (typeof v == "array") { local parts = []; foreach (x in v) parts.push(x == null ? "null" : x.tostring()); v = "[" + (parts.len() ? parts.reduce(@(p, c) p + "," + c) : "") + "]"; }
    else if (k == "src") v = typeof v;
    s += k + "=" + v + " ";
  }
  print(s + "\n");
}
local function thrower() { throw "x"; }
local anon = function() { local si = getstackinfos(1); return si.func; };
print(anon() + "\n");
print((@() getstackinfos(1).func)() + "\n");
local i = compilestring("return 1").getinfos(); foreach (p in i.parameters) print(p + ","); print(" " + i.name + " " + i.varargs + "\n"); local g = function(...) {}; foreach (p in g.getinfos().parameters) print(p + ","); print("\n"); class K { function m(x) {} constructor() {} } print(K.m.getinfos().name + " " + K.constructor.getinfos().name + "\n"); local t = { f = function() {} , function g() {} }; print(t.f.getinfos().name + " " + t.g.getinfos().name + "\n"); print(newthread.getinfos().typecheck.len() + "\n");

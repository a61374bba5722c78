// A thread suspends only from a script frame; map and apply pass a callback the arguments its
// declaration asks for; some base functions ignore extra arguments.
local function show(name, f) {
  try { local r = f(); print(name + ": " + (r == null ? "null" : typeof r == "table" ? "table" : r.tostring()) + "\n"); }
  catch (e) print(name + ": error: " + e + "\n");
}
local function run(name, f) {
  local th = newthread(f);
  show(name + " call", @() th.call());
  show(name + " status", @() th.getstatus());
  show(name + " wakeup", @() th.wakeup(5));
}
run("plain", function() { local x = suspend(1); return x; });
run("no value", function() { return suspend(); });
run("bound", function() { return suspend() == this; }.bindenv({}));
run("through call", function() { try { return suspend.call(this, 3); } catch (e) { print("caught " + e + "\n"); return 4; } });
run("through acall", function() { return suspend.acall([this, 2]); });
run("in a comparator", function() { [2, 1].sort(function(a, b) { suspend(1); return a <=> b; }); });
show("callee", @() typeof callee(1, 2));
show("collectgarbage", @() typeof collectgarbage("x"));
show("resurrectunreachable", @() resurrectunreachable(1, 2));

// tolower and toupper over the part a slice would take.
foreach (a in [[], [1], [1, 3], [-2], [-3, -1], [3, 1], [9], [0, 9], [1.5], ["a"], [1, 2, "x"]]) {
  local c = ["HELLO"]; c.extend(a);
  local d = ["hello"]; d.extend(a);
  show("case " + a.len(), @() "HELLO".tolower.acall(c) + " " + "hello".toupper.acall(d));
}

// Callbacks of map and apply: `this`, the value, the index and the array, as many as declared.
local cbs = [
  ["none", function() { return 0; }],
  ["value", function(v) { return v; }],
  ["index", function(v, i) { return v + i; }],
  ["array", function(v, i, a) { return v + i + a.len(); }],
  ["four", function(v, i, a, x) { return 0; }],
  ["vargv", function(...) { return vargv.len(); }],
  ["one and vargv", function(v, ...) { return v + "+" + vargv.len(); }],
  ["two and vargv", function(v, i, ...) { return v + "+" + vargv.len(); }],
  ["three and vargv", function(v, i, a, ...) { return 0; }],
  ["default", function(v, i = 10) { return v + i; }],
  ["defaults", function(v, i = 1, a = 2, x = 3) { return v; }],
  ["native of two", type],
  ["native of at least two", array],
];
foreach (cb in cbs) {
  show("map " + cb[0], @() ["a", "b"].map(cb[1]).reduce(@(x, y) x + "," + y));
  show("apply " + cb[0], function() { local a = ["a", "b"]; a.apply(cb[1]); return typeof a[0] + " " + typeof a[1]; });
}

show("map native unchecked", @() ["a", "b"].map(callee).map(@(f) typeof f).reduce(@(x, y) x + "," + y));

// Once a class has an instance, only methods and static members may be added or changed;
// rawset drops the rest without an error.
class C { x = 1; static s = 2; function f() { return 1; } }
C();
show("rawset field", @() C.rawset("n", 5).rawin("n"));
show("rawset existing", @() C.rawset("x", 7).x + " " + C.rawset("s", 8).s);
show("rawset method", @() C.rawset("g", function() { return 2; }).g());
show("newmember field", @() C.newmember("n", 1));
show("newmember existing", @() C.newmember("x", 9));
show("newmember static", @() C.newmember("t", 3, null, true).t);
show("rawnewmember field", @() C.rawnewmember("n", 1));
show("rawnewmember static", @() C.rawnewmember("u", 4, null, true).u);
show("new slot existing", function() { C.x <- 11; });
show("new slot method", function() { C.h <- @() 3; return C.h(); });
show("fields", @() C.x + " " + C().x);
show("native getroot", @() print.getroot());
show("native setroot", @() print.setroot({}));

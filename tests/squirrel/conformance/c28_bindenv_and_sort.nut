// A bound environment is held weakly: once released, `this` is null inside. Sorting is a heap
// sort: elements that compare equal come out in its order, comparators may return any number
// or bool, and an error thrown from one leaves what was sorted so far.
local env = {name = "kept"};
local h = (function() { return this == null ? "null this" : typeof this + " " + this.name; }).bindenv(env);
print(h() + "\n");
env = null;
print(h() + " / " + h.call({name = "other"}) + "\n");
local w = {};
local k = (function() { return this == null ? "null this" : typeof this; }).bindenv(w);
w = null;
local holder = {f = k};
print(holder.f() + "\n");
class C { n = 5; function get() { return this == null ? "gone" : n; } }
local inst = C();
local m = inst.get.bindenv(inst);
print(m() + " ");
inst = null;
print(m() + "\n");
local p = print.bindenv({});
p("a bound native still runs\n");
try { (@() 1).bindenv(1); } catch (e) print(e + "\n");
try { (@() 1).bindenv({}.weakref()); } catch (e) print(e + "\n");

local seed = 7;
local function rnd() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed >> 8; }
for (local trial = 0; trial < 12; trial++) {
  local a = [];
  for (local i = 0, n = 1 + rnd() % 13; i < n; i++) a.push({k = rnd() % 4, id = i});
  a.sort(@(x, y) x.k <=> y.k);
  local s = "";
  foreach (e in a) s += e.k + ":" + e.id + " ";
  print(s + "\n");
}
local b = [5, 3, 9, 1, 3, 7, 2, 8, 3, 0];
b.sort(); foreach (x in b) print(x + " "); print("\n");
b.sort(@(x, y) y <=> x); foreach (x in b) print(x + " "); print("\n");
foreach (r in [0.5, -0.5, true, false, -1, 1, "x", null]) {
  try { local c = [3, 1, 2, 5, 4]; c.sort(@(x, y) r); foreach (x in c) print(x + " "); print("\n"); } catch (e) print(e + "\n");
}
local c = [3, 1, "x", 2];
try { c.sort(); } catch (e) print(e + "\n");
foreach (x in c) print(x + " "); print("\n");
try { [3, null, 1, "a"].sort(); } catch (e) print(e + "\n");
local d = [4, 3, 2, 1, 5];
try { d.sort(function(x, y) { if (x == 1 || y == 1) throw "stop"; return x <=> y; }); } catch (e) print(e + "\n");
foreach (x in d) print(x + " "); print("\n");
local words = ["pear", "fig", "apple", "kiwi", "date", "plum"];
words.sort(@(x, y) x.len() <=> y.len());
foreach (x in words) print(x + " "); print("\n");

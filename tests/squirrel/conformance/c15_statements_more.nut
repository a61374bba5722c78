// Comma operator, computed class members, statement bodies, weak references in containers, debug hook.
local j = 0, k = 0;
for (local i = 0; i < 10; i++, j++) k = i + j;
local a, kk; a = (kk = 1, kk + 2);
print(k + " " + a + "\n");
class C { ["dyn" + 1] = 5; function f() return 7; }
print(C().dyn1 + " " + C().f() + "\n");
local t = {}; local arr = ["first"]; t.thearray <- arr.weakref();
print(t.thearray[0] + " "); arr = 123; print(typeof(t.thearray) + "\n");
local wo = t.weakref(); print(typeof wo + " " + typeof wo.ref() + "\n");
class T { function _newmember(k, v, a, s) { print(k + " " + (a ? a.tag : "-") + " " + s + "\n"); } }
class U extends T { x = 1; </ tag = "t" /> static y = 2; function z() {} }
print(("x" in U) + "\n");
local events = [];
function f(a) {
  return a + 1;
}
setdebughook(function(type, src, line, name) { if (name == "f") events.push(type.tochar() + line); });
f(1);
setdebughook(null);
foreach (e in events) print(e + " ");
print("\n");
local cyc = {}; cyc.me <- cyc; cyc = null;
local r = resurrectunreachable(); print(r.len() + " " + typeof r[0] + "\n");
r = null; print(collectgarbage() + " " + (resurrectunreachable() == null) + "\n");

// What a returning function leaves in its caller's slots stays until the caller uses the slot
// again, and a tail call leaves the finished frame's values in place: weak references, closure
// roots and collector counts see them.
function f() { local x = {}; return x.weakref() }
local w1 = f()
print("A " + (w1.ref() == null) + "\n")
function f4() { local x = {}; local r = x.weakref(); return r; }
local a1, a2, a3, a4, a5, a6, a7, a8
print("inside a call's arguments " + (f4().ref() == null) + "\n")
local w2 = f4()
print("after the call " + (w2.ref() == null) + "\n")

function rooted() {
  local f = compilestring("return zz;");
  local r = {zz = 9};
  f.setroot(r);
  return f();
}
print("tail call keeps the root " + rooted() + "\n");
local function t(g) { try { local r = g(); print(typeof r + ":" + r + "\n"); } catch(e) { print("ERR " + e + "\n"); } }
t(function() { local f = compilestring("return zz;"); local r = {zz = 10}; f.setroot(r); return f(); });
t(function() { local f = compilestring("return zz;"); f.setroot({zz = 11}); return f(); });

// Shapes the compiler refuses or reads its own way: function names joined by ::, enum names
// without a member, class and table bodies, `base.x` as a plain value, an index that starts a
// line, blocks left open at the end of the script, and control characters between tokens.
local function run(src) {
  local r;
  try { r = compilestring(src, "unit")(); } catch (e) { r = "error: " + e; }
  print(escape(src) + " => " + (r == null ? "null" : r.tostring()) + "\n");
}
foreach (src in [
  "function a.b() {}", "T <- {}; function T::f() { return 1; } return T.f();",
  "local L = {}; function L::f() {} return 1;", "function Nowhere::f() {}",
  "T <- {U = {}}; function T::U::g() { return 2; } return T.U.g();", "function ::f() {}", "function f::() {}",
  "enum E { A }; local x = E; return 1;", "enum E { A }; return typeof E.A;", "enum E { A }; return E[\"A\"];",
  "class C { x = 1, y = 2 } return 1;", "class C { x = 1; y = 2; } return C().y;", "class C { x = 1 y = 2 } return C().y;",
  "class C { x = 1, } return 1;", "class C { \"x\" = 1 } return 1;", "class C {",
  "local t = { constructor() { return 3; } }; return t.constructor();", "local t = { constructor = 1 };",
  "local t = { [1, 2] = 3 }; return t[2];", "local t = {", "local t = { a = 1; b = 2 };",
  "{", "function f() {", "if (1) {", "{ default: }", "{ case 1: }", "switch (1) { case 1: {",
  "local a = [1]\n[0]", "local a = [1] /*\n*/ [0]; return a;", "local t = { a = 1\n[2] = 3 }", "local a = [[1]] // x\n[0]",
  "return 1\f+ 2;", "return 1\v+ 2;", "return 1\r+ 2;",
]) run(src);

class A {
  x = 1
  function f() { return "A.f " + x; }
  function g(k) { return "A.g " + k + " " + (this instanceof B); }
}
class B extends A {
  x = 2
  function f() { return "B.f " + base.f() + " / " + base["f"]() + " / " + base.g.call(this, 1) + " / " + base.g.call(A(), 2); }
  function k() { return base.x; }
}
print(B().f() + "\n" + B().k() + "\n");
foreach (body in ["base.x = 1", "base[1] = 1", "delete base.x", "base.x++", "++base.x", "base.x <- 1", "base.x += 1", "base = 1", "base <- 1"]) {
  try { compilestring("class A {} class B extends A { function f() { " + body + " } }"); print(body + " compiles\n"); }
  catch (e) print(body + " => " + e + "\n");
}

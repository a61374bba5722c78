// What the compiler accepts and the errors it gives: class names, local functions, default
// parameters, argument lists, constants and enums.
local function run(src) {
  local r;
  try { r = compilestring(src, "unit")(); } catch (e) { r = "error: " + e; }
  print(src + " => " + (r == null ? "null" : typeof r == "function" || typeof r == "array" ? typeof r : r.tostring()) + "\n");
}
foreach (src in [
  "class ::A {} return typeof A;", "T <- {}; class T.A {} return typeof T.A;", "class \"x\" {}", "class A() {}",
  "T2 <- [0]; class T2[0] {} return 1;", "class this.B {} return typeof B;", "local T = {}; class T.A {} return typeof T.A;",
  "class Q.B.C {}", "T3 <- {U = {}}; class T3.U.A {} return typeof T3.U.A;", "local L = 1; class L {} return 1;",
  "class 1 {}", "class {}", "class A extends 1 {}", "local c = class extends {} {}; return 1;",
  "local function f() { return typeof f; } return f();", "local f = function() { return typeof f; }; return f();",
  "local function g(n) { return n; } return g(4);",
  "function f(a = 1, ...) { return a; } return f();", "local x = @(a = 1, ...) a; return 1;",
  "class K { constructor(a = 1, ...) {} } return 1;", "function f(a = 1, b) { return a; }",
  "local x = function(a = 1, b = 2) { return a + b; }; return x();",
  "local function f(a b) { return a + b; }", "local function f(a,) { return a; } return f(1);",
  "function f(...) { return vargv.len(); } return f(1 2 3);", "function f(a, b) { return a - b; } return f(5 -1);",
  "function f(a, b) { return a + b; } return f(1, 2,);", "function f(a, b) { return a + b; } return f(1,, 2);",
  "function f(a) { return a; } return f(,);", "return [1, 2,].len();", "return [1 2 3].len();", "return [1,,2];",
  "return {a = 1, b = 2,}.len();", "return {a = 1 b = 2}.len();", "return {a = 1,,b = 2};",
  "const X = 1; const X = 2; return X;", "const Y = [1]; return Y;", "const Z = -1; return Z;", "const W = \"s\"; return W;",
  "const V = -\"s\";", "const U = true; return U;", "const S = null;",
  "enum E { A, B = 5, C }; return E.C;", "enum E2 { A, B = 5, C }; return E2.Z;", "enum E3 { A = \"x\", B = 1.5 }; return E3.A + E3.B;",
  "enum E4 { A = {} }; return 1;", "enum E5 { A, A }; return 1;", "local E6 = 1; enum E6 { A }; return 1;",
  "break;", "continue;", "return 1 +;", "local a = 1; local a = 2; return a;", "function h(a, a) {} return 1;",
  "switch (1) { default: break; case 1: break; }", "try {} catch {}", "try {} catch (e, f) {}", "return delete 1;",
  "return 1 <- 2;", "local x; x++ ++;", "return (1, 2);", "local a = [1]; return a[];", "return ::;",
  "class M { function constructor() {} function constructor() {} } return 1;", "class M2 { x = 1; x = 2; } return M2().x;",
  "class M3 { constructor = 1 }", "class M4 { 1 = 2 }", "class M5 { [1] = 2 } return M5[1];", "return { [1] = 2 }[1];",
  "return {\"a\": 2}.a;", "foreach (a, b, c in []) {}", "local x = 1 ? 2 : ;", "return typeof;", "static x = 1;",
  "rawcall(print, null,);", "return 5 <=> 3;", "local function y() { yield; } return typeof y();"])
  run(src);

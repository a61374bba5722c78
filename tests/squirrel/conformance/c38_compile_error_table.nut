// Compile errors and what compiles: a table of small sources through compilestring, each run when it compiles.
local srcs = [
  "local s = \"abc", "local s = \"a\\qb\";", "local s = '\\x';", "local s = \"\\xZZ\";", "local s = \"\\u12\";",
  "local x = 0x;", "local x = 1e;", "local x = 1.2.3;", "local x = 08;", "local x = 0b101;", "local x = 1_000;",
  "local x = 123abc;", "/* unterminated", "local x = @\"unterminated", "local x = 'a", "local @ = 1;",
  "function () {}", "class A extends {}", "local a = class {}; class a.b {}", "enum { A }", "enum E { A = -B }",
  "enum E { A, A }", "const X = 1; const X = 2;", "local x = X; const X = 1;", "enum E { A } local x = E.Z;",
  "local x = {a = 1, a = 2};", "local x = {[1] = 2, \"s\": 3};", "local x = {a = 1; b = 2};", "local t = {1 = 2};",
  "return;;;", "if (1) else 2;", "else 1;", "while () {}", "for (;;;) {}", "foreach (a in) {}", "foreach (a, b, c in x) {}",
  "switch (1) { case: }", "switch (1) { default: default: }", "try {} catch {}", "try {} ", "throw;",
  "local a = [1, 2", "f(", "a.;", "a[;", "::;", "base.x;", "this = 1;", "1 = 2;", "a + = 1;", "local function f;",
  "local x = function(a, a) {};", "local x = function(a, b = 1, c) {};", "static x = 1;", "class A { static function f() {} }",
  "class A { constructor(){} constructor(){} }", "class A { x = 1; x = 2; }", "delete 1;", "delete a;", "local a = typeof;",
  "yield yield 1;", "resume;", "local x = clone;", "a <- 1 <- 2;", "local q = [1 2 3];", "print(1 2);", "local x = 1 local y = 2;",
  "__LINE__ = 1;", "local x = rawcall(print, this);", "local s = @\"\"\"\";", "local x = -9223372036854775808;", "local x = 9223372036854775808;",
  "local x = 0xFFFFFFFFFFFFFFFFF;", "local x = 1e400;", "local x = '\\0';", "local x = '\\u0041';", "return \"\\U00110000\";"
];
foreach (i, src in srcs) {
  try { local f = compilestring(src, "c" + i); local r; try { r = f(); } catch (e) { r = "runtime: " + e; } print(i + ": ok " + r + "\n"); }
  catch (e) print(i + ": " + e + "\n");
}

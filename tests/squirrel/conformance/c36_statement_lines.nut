// Lines are kept per statement: an expression over several lines reports the line it starts
// on; calls and returns report the statement's line; the ';' and line-break rules of
// statement lists; comma expressions as conditions.
function f(a) {
  local x = 1 +
    2 +
    a.zz;
  return x;
}
try { f({}); } catch (e) { print(e + "\n"); }
function g() {
  local q = [1,
    2,
    getstackinfos(1).line,
    3];
  return q;
}
print(g()[2] + "\n");
function stk() {
  return getstackinfos(2).line;
}
print(stk()
  + "\n");
local ev = [];
function k(a, b = 2) {
  if (a)
    return
      a + b;
  return 0;
}
class C {
  constructor() {
    y = 1;
  }
  y = 0;
}
function gen() {
  yield 1;
  yield 2;
}
local lam = @(x) x + 1;
setdebughook(function(type, src, line, name) { if (line < 60) ev.push(type.tochar() + line + name); });
k(1); k(0); lam(1); C();
foreach (x in gen()) ev.push("v" + x);
setdebughook(null);
local o = "";
foreach (e in ev) o += e + " ";
print(o + "\n");
local sources = [
  "local x = 0; do x++; while (x < 3);",
  "local x = 0; do { x++; } while (x < 3); return x;",
  "local x = 0; try x++; catch (e) x = 5; return x;",
  "local x = 0; try { x++; } catch (e) x = 5; return x;",
  "local a = 1 /*\n*/ local b = 2; return b;",
  "local a = 1 /*\n*/\nlocal b = 2; return b;",
  "local s = @\"ab\ncd\" + ;",
  "local s = 1;/* \n */ local q = ; ",
  "local a = 0; if (a = 1, a) return a + 10;",
  "local a = 3, n = 0; while (a--, a > 0) n++; return n;",
  "local f = function() { return 1; }; local g = 2; return g;",
  "local t = {a = 1}; ; ; return t.a;",
  "if (true) return 1; else return 2",
  "if (true) { return 1; } ; else return 2",
  "switch (1, 2) { case 2: return \"two\"; }"
];
foreach (i, src in sources) {
  try {
    local r = compilestring(src, "s" + i)();
    print(i + ": " + r + "\n");
  } catch (e) {
    print(i + ": " + e + "\n");
  }
}
function late(x) {
  return x
    +
    undefinedthing;
}
late(1);

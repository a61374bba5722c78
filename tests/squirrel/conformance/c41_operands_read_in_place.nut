// A local used as an operand is read when the operator runs, after the operand to its right:
// the right side may have changed it (by assignment, ++ or --, or through a closure that holds
// it). Copies are made where a value is passed on: call arguments, array and table literals.
local cases = [
  "local a = 1; return a + a++",
  "local a = 1; return a + ++a",
  "local a = 1; return a + (a = 5)",
  "local a = 1; return a * (a += 5)",
  "local a = 1; return (a) + (a = 2)",
  "local a = 1, b = 2; return (a, b) + (b = 5)",
  "local a = 1; return a + (a + (a = 5))",
  "local a = 1; return a + a + (a = 5)",
  "local a = 2; return a - --a",
  "local a = 1; return ++a + a++",
  "local a = 1; return a == a++",
  "local a = 3; return a <=> (a = 4)",
  "local a = 1; return a < (a = 0)",
  "local a = 3; return a & (a = 6)",
  "local a = \"x\"; return a + (a = \"y\")",
  "local k = \"a\"; return k in {b = 1} || k in {a = (k = \"b\")}",
  "local a = 1; local function g() { a = 9; return 1; } return a + g()",
  "local a = 1; local f = function() { a = 7; return 0; }; return (a + f()) + \" \" + a",
  "local a = 1; return (a++) + a",
  "local a = 1; return a++ + (a = 5)",
  "local a = 1; return a + 0 + (a = 7)",
  "local a = 1; return -a + (a = 7)",
  "local a = [1]; return a.len() + (a = [1, 2]).len()",
  "local a = 1; local f = @(x, y) x + \",\" + y; return f(a, a++) + \" \" + f(a, a = 7)",
  "local a = 1; local r = [a, a++, a]; return r[0] + \",\" + r[1] + \",\" + r[2]",
  "local a = 1; local t = {x = a, y = a++}; return t.x + \",\" + t.y",
  "function f(x) { return x + (x = 5); } return f(1)",
  "x <- 1; return x + x++",
  "local s = 0; for (local i = 0; i < 3; i++) s += i + i++; return s",
  // The object and the key of a store are read when the store happens.
  "local t = {}; local u = t; t.x <- (t = {y = 1}); return u.len() + \" \" + t.len()",
  "local t = {x = 1}; local u = t; t.x = (t = {x = 2}).x + 5; return u.x + \" \" + t.x",
  "local t = [0, 0, 0]; local a = 1; t[a] = (a = 2); return t[0] + \",\" + t[1] + \",\" + t[2]",
  "local t = [0, 5, 0]; local a = 1; t[a] += (a = 2); return t[0] + \",\" + t[1] + \",\" + t[2]",
  "local t = {}; local a = 1; t[a] <- a++; t[a] <- a++; return t[2] + \",\" + t[3] + \" \" + t.len()",
  "local t = [5, 6, 7]; local a = 1; return t[a] + (a = 2)",
  // A compound assignment reads its target after the right side has run.
  "local t = {x = 1}; t.x += (t.x = 10); return t.x",
  "local t = [1]; t[0] -= (t[0] = 10); return t[0]",
  "x <- 1; x *= (x = 10); return x",
  "local t = {x = 1}; local u = t; t.x += (t = {x = 100}).x; return u.x + \" \" + t.x",
  "class C { x = 1; function f() { x += (x = 10); return x; } } return C().f()",
  "local a = 1; local f = function() { a += (a = 10); return a; }; return f()",
  "local log = []; local t = {}.setdelegate({ _get = function(k) { log.append(\"get\"); return 1; }, _set = function(k, v) { log.append(\"set\"); } }); t.x += (log.append(\"right\"), 1); return log.reduce(@(a, b) a + \",\" + b)",
  "local t = {x = \"a\"}; t.x += {}",
  // ++ and -- before a local give the local itself; after it, a copy of its old value.
  "local a = 1; ++a++; return a",
  "local a = 1; local b = ++a++; return a + \",\" + b",
  "local a = 1; local b = --a--; return a + \",\" + b",
  "local a = 1; local b = ++a--; return a + \",\" + b",
  "local a = 1; local b = (a++ = 5); return a + \",\" + b",
  "local a = 1; local f = function() { return ++a++; }; return f() + \",\" + a",
  "local a = 5; local b = -a++; return a + \",\" + b",
  // A local in parentheses, or after ++ or --, can no longer be assigned.
  "local a = 1; (a) = 5;",
  "local a = 1; (a) += 5;",
  "local a = 1; (a) <- 5;",
  "local a = 1; (a)++;",
  "local a = 1; ++(a);",
  "local a = 1; (a++)++;",
  "local t = {x = 1}; ++t.x++;",
  "local a = 1; ++a = 2;",
];
foreach (i, src in cases) {
  local f;
  try { f = compilestring(src, "case" + i); } catch (e) { print(i + ": compile error: " + e + "\n"); continue; }
  try { print(i + ": " + f() + "\n"); } catch (e) print(i + ": error: " + e + "\n");
}

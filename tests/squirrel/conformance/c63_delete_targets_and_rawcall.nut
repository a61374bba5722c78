// What `delete` refuses at compile time, and rawcall on values that are not functions.
foreach (src in [
  "local x = 1; delete x",
  "function f(p) { delete p }",
  "local y = {}; return function() { delete y }",
  "delete this",
  "local x = 1; delete (x)",
  "delete (1 + 2)",
  "delete base.x",
  "local t = { a = { b = 1 } }; delete t.a.b; return t.a.len()",
  "local t = { a = 1 }; return delete t.a",
]) {
  try { print(src + " -> " + compilestring(src)() + "\n") } catch (e) print(src + " -> " + e + "\n")
}

class Adder {
  n = 10
  function _call(self, a, b) { return (self == null ? "null" : typeof self) + " " + (n + a + b) }
}
local f = Adder()
print(f(1, 2) + "\n")
print(rawcall(f, null, 3, 4) + "\n")
print(rawcall(f, {}, 5, 6) + "\n")
local d = {}.setdelegate({ _call = function(self, x) { return "delegate " + x } })
print(rawcall(d, null, 7) + "\n")
print(typeof rawcall(Adder, null) + "\n")
print(rawcall(function(x) { return this.k + x }, { k = 1 }, 2) + "\n")
class Plain {}
foreach (v in [{}, 1, "s", Plain(), null]) {
  try { rawcall(v, null) } catch (e) print(e + "\n")
}

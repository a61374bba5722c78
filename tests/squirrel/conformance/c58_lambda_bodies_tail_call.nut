// The call that ends a lambda's body replaces the lambda's frame, as `return f()` does in a
// function; a call followed by more work, or inside try, does not.
function frames() {
  local r = []
  local i = 1, s
  while (s = getstackinfos(i++)) r.append(s.func)
  return r.reduce(@(a, b) a + "," + b)
}
local cases = [
  ["@() f()", @() frames()],
  ["@() (f())", @() (frames())],
  ["@(x = 1) x ? f() : 0", @(x = 1) x ? frames() : 0],
  ["@() f() + \"\"", @() frames() + ""],
  ["function() { return f() }", function() { return frames() }],
  ["function() { return (f()) }", function() { return (frames()) }],
  ["function() { try { return f() } catch (e) {} }", function() { try { return frames() } catch (e) {} }],
  ["function() { foreach (x in [1]) return f() }", function() { foreach (x in [1]) return frames() }],
]
foreach (c in cases) print(c[0] + " => " + c[1]() + "\n")
local t = { f = @() frames(), g = @() this.f() }
print("table lambda => " + t.f() + "\n")
print("lambda calling a lambda => " + t.g() + "\n")
print("through a native => " + [1].map(@(x) frames())[0] + "\n")
print("script body => " + compilestring("return frames()")() + "\n")
// Deep recursion through a lambda's tail call needs no frames.
local count = @(n, acc) n == 0 ? acc : null
local down
down = @(n) n == 0 ? "bottom" : down(n - 1)
print("20000 levels => " + down(20000) + "\n")

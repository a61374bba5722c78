// A block after a call sets members of the call's result: `Point() { x = 1, y = 2 }`.
class Point {
  x = 0; y = 0; z = 0
  function _tostring() { return "(" + x + "," + y + "," + z + ")" }
}
print(Point() { x = 1, y = 2 } + "\n")
print(Point() { x = 5 y = 6 } + "\n")
print(Point() { ["z"] = 9, } + "\n")
print(Point() {} + " " + typeof Point() {} + "\n")
print(Point() { x = Point() { y = 3 } }.x + "\n")
print([Point() { x = 7 }, Point() { y = 8 }].reduce(@(a, b) a + " " + b) + "\n")
print(Point() { x = 2 }.x + "\n")
local m = Point()
{ x = 11 }
print(m + "\n")
class Counted { v = null; constructor(a) { v = a } }
print(Counted(4) { v = 10 }.v + "\n")
local shared = { k = 1 }
local get = @() shared
get() { k = 2 }
print(shared.k + "\n")
local arr = [1, 2]
local getarr = @() arr
getarr() { [0] = 5 }
print(arr[0] + "\n")
local o = { P = Point }
print(o.P() { y = 4 } + "\n")
class Watch { function _set(k, v) { print("_set " + k + " " + v + "\n") } }
Watch() { a = 1, b = 2 }
foreach (src in [
  "class P { x = 0 } return P() { w = 1 }",
  "local f = @() { a = 1 }; return f() { b = 2 }",
  "local f = @() 1; return f() { x = 1 }",
  "class P { x = 0 } return P() { x = 1; y = 2 }",
  "class P { x = 0 } return P() { function x() {} }",
  "class P { x = 0 } return P() { x <- 1 }",
  "class P { x = 0 } return P() { \"x\" : 1 }",
  "class P { x = 0 } return P() { x = 1 }[0]",
]) {
  try { print(compilestring(src)() + "\n") } catch (e) print(e + "\n")
}

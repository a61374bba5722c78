// `in` and `instanceof` bind as tightly as the other comparisons: tighter than == and the
// bitwise operators, looser than arithmetic and shifts, left to right among themselves.
local t = { k = 1 }
class C {}
class D extends C {}
local c = D()
local a = [1, 2]
local cases = [
  @() "k" in t == true,
  @() c instanceof C == true,
  @() c instanceof C != false,
  @() "x" in t != false,
  @() 0 in a == 1 in a,
  @() 1 < 2 in { [true] = 1 },
  @() "k" in t in { [true] = 1 },
  @() 3 < 4 == 1 in a,
  @() 5 + 1 in a,
  @() a.len() - 1 in a,
  @() 1 << 1 in a,
  @() "k" in t && c instanceof D,
  @() "z" in t || c instanceof C,
  @() !("z" in t),
  @() "k" in t ? "yes" : "no",
  @() typeof c instanceof C,
  @() 2 < 3 instanceof C,
]
foreach (i, f in cases) print(i + ": " + f() + "\n")
try { print((1 in a | 0) + "\n") } catch (e) print("| after in: " + e + "\n")
try { print((c instanceof C & 1) + "\n") } catch (e) print("& after instanceof: " + e + "\n")
local r = "k" in t
print("assigned: " + r + "\n")

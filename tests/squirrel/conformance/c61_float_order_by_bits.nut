// Two floats with the same bits compare equal in <=>, <= and >= (a NaN with itself); any two
// others order by `<` alone, so a NaN is greater than every number and -0.0 and 0.0 are each
// greater than the other. Equality (==) compares values.
local inf = 1e39, nan = inf - inf, other = -nan, z = 0.0, nz = -0.0
local pairs = [["nan, nan", nan, nan], ["nan, -nan", nan, other], ["nan, 1.0", nan, 1.0], ["1.0, nan", 1.0, nan],
               ["nan, 1", nan, 1], ["1, nan", 1, nan], ["0.0, -0.0", z, nz], ["-0.0, 0.0", nz, z],
               ["0, -0.0", 0, nz], ["inf, inf", inf, inf], ["1.5, 2.5", 1.5, 2.5]]
foreach (p in pairs) {
  local a = p[1], b = p[2]
  print(p[0] + ": <=> " + (a <=> b) + " < " + (a < b) + " > " + (a > b) + " <= " + (a <= b) +
        " >= " + (a >= b) + " == " + (a == b) + " != " + (a != b) + "\n")
}
local zeros = [0.0, -0.0, 1.0, -0.0, 0.0]
zeros.sort()
foreach (v in zeros) print(v + " ")
print("\n")
print("find nan: " + [nan].find(nan) + "\n")
switch (nan) { case nan: print("case nan\n"); break; default: print("no case matches nan\n") }

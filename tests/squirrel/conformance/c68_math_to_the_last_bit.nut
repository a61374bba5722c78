// The math functions give the reference interpreter's single-precision results to the last
// bit: each line prints an input and every function of it with nine significant digits.
print(sin(3.4798) + " " + cos(3.4798) + " " + tan(1.2345) + "\n")
local xs = []
for (local i = -60; i <= 60; i++) xs.append(i * 0.6137 + 0.000123 * (i % 7))
for (local i = 1; i <= 40; i++) xs.append(i * 97.31)
for (local i = 1; i <= 20; i++) xs.append(1.0 / i)
foreach (x in xs) {
  print(format("%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g|%.9g\n", x,
    sin(x), cos(x), tan(x), atan(x), exp(x * 0.1), sqrt(fabs(x)), log(fabs(x) + 0.5), log10(fabs(x) + 0.5),
    asin(x / 3000.0), acos(x / 3000.0), atan2(x, 1.7), atan2(-1.3, x), pow(fabs(x), 0.37), pow(1.0001, x * 10),
    floor(x) + ceil(x)))
}

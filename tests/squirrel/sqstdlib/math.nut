// The math library: every function and constant, and its argument checks.
function check(label, f) {
  try { local r = f(); print(label + " -> " + r + " " + typeof r + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}

local cases = [
  ["sqrt(16)", @() sqrt(16)], ["sqrt(2.25)", @() sqrt(2.25)], ["sqrt(-1) != sqrt(-1)", @() sqrt(-1) != sqrt(-1)],
  ["sin(0)", @() sin(0)], ["sin(PI / 2)", @() sin(PI / 2)], ["cos(0)", @() cos(0)], ["cos(PI)", @() cos(PI)],
  ["tan(PI / 4)", @() tan(PI / 4)], ["asin(1)", @() asin(1)], ["acos(0.5)", @() acos(0.5)],
  ["atan(1)", @() atan(1)], ["atan2(1, 1)", @() atan2(1, 1)], ["atan2(1, -1)", @() atan2(1, -1)],
  ["atan2(-2, 0)", @() atan2(-2, 0)],
  ["log(1)", @() log(1)], ["log(exp(2))", @() log(exp(2))], ["log10(1000)", @() log10(1000)],
  ["log(0)", @() log(0)], ["exp(0)", @() exp(0)], ["exp(1)", @() exp(1)],
  ["pow(2, 10)", @() pow(2, 10)], ["pow(2.5, 2)", @() pow(2.5, 2)], ["pow(4, 0.5)", @() pow(4, 0.5)],
  ["pow(2, -1)", @() pow(2, -1)],
  ["floor(2.7)", @() floor(2.7)], ["floor(-2.2)", @() floor(-2.2)], ["floor(3)", @() floor(3)],
  ["ceil(2.2)", @() ceil(2.2)], ["ceil(-2.7)", @() ceil(-2.7)],
  ["fabs(-2)", @() fabs(-2)], ["fabs(-2.5)", @() fabs(-2.5)], ["fabs(3.25)", @() fabs(3.25)],
  ["abs(-5)", @() abs(-5)], ["abs(5)", @() abs(5)], ["abs(-3.7)", @() abs(-3.7)], ["abs(0)", @() abs(0)],
  ["PI", @() PI], ["RAND_MAX", @() RAND_MAX]
];
foreach (row in cases) check(row[0], row[1]);

// The generator is seedable and repeats its sequence; values stay within 0..RAND_MAX.
srand(1);
local first = [];
for (local i = 0; i < 5; i++) first.push(rand());
srand(1);
local same = true;
foreach (v in first) if (rand() != v) same = false;
print(first[0] + " " + first[1] + " " + first[2] + " " + first[3] + " " + first[4] + " " + same + "\n");
srand(12345);
local low = RAND_MAX, high = 0;
for (local i = 0; i < 2000; i++) { local r = rand(); if (r < low) low = r; if (r > high) high = r; }
print((low >= 0) + " " + (high <= RAND_MAX) + " " + (high - low > 30000) + "\n");
srand(2.9);
local fromFloat = rand();
srand(2);
print((fromFloat == rand()) + "\n");

local errors = [
  ["sqrt()", @() sqrt()], ["sqrt(1, 2)", @() sqrt(1, 2)], ["sqrt(\"4\")", @() sqrt("4")],
  ["sin(null)", @() sin(null)], ["pow(2)", @() pow(2)], ["pow(2, \"x\")", @() pow(2, "x")],
  ["atan2(1)", @() atan2(1)], ["abs([])", @() abs([])], ["fabs(true)", @() fabs(true)],
  ["floor({})", @() floor({})], ["srand()", @() srand()], ["srand(\"1\")", @() srand("1")],
  ["rand(1)", @() rand(1)]
];
foreach (row in errors) check(row[0], row[1]);

// Operations on which the reference interpreter itself crashes or answers at random; here each
// is a script error that can be caught.
local MIN = -9223372036854775807 - 1, m1 = -1, z = 0, x = 5, t = {a = 5};
local cases = [
  ["MIN / -1", @() MIN / m1], ["MIN % -1", @() MIN % m1], ["MIN / -1 literal", @() (-9223372036854775807 - 1) / -1],
  ["5 % 0", @() 5 % 0], ["x % z", @() x % z], ["-5 % 0", @() -5 % z],
  ["x %= 0", function() { x %= 0; return x; }], ["t.a %= 0", function() { t.a %= 0; return t.a; }],
  ["array(-1)", @() array(-1)], ["blob readblob(-1)", @() blob(4).readblob(-1)],
];
foreach (c in cases) {
  try { print(c[0] + " => " + c[1]() + "\n"); } catch (e) print(c[0] + " => error: " + e + "\n");
}

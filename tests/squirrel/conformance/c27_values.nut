// Numbers and comparisons: integer overflow in division, modulo by zero, 32-bit abs, float to
// integer conversions, strings read as numbers, ordering with null, NaN and embedded zeros.
local function show(label, f) {
  try { local r = f(); print(label + " => " + (r == null ? "null" : r.tostring()) + "\n"); } catch (e) { print(label + " => error: " + e + "\n"); }
}
local MIN = -9223372036854775807 - 1, m1 = -1, z = 0;
show("5 / 0", @() 5 / z);
show("5.0 / 0", @() 5.0 / z);
show("-7 / 2", @() -7 / 2);
show("7 % -3", @() 7 % -3);
show("-7 % 3", @() -7 % 3);
show("-7.5 % 2", @() -7.5 % 2);
show("MIN * -1", @() MIN * m1);
show("-MIN", @() -MIN);
show("abs(MIN)", @() abs(MIN));
show("abs(-5)", @() abs(-5));
show("abs(-5000000000)", @() abs(-5000000000));
show("abs(-2147483648)", @() abs(-2147483648));
show("abs(-2147483649)", @() abs(-2147483649));
show("abs(-2.5)", @() abs(-2.5));
show("fabs(-2)", @() fabs(-2));
show("(5.5).tointeger()", @() (5.5).tointeger());
show("(-5.5).tointeger()", @() (-5.5).tointeger());
show("(1e30).tointeger()", @() (1e30).tointeger());
show("(-1e30).tointeger()", @() (-1e30).tointeger());
show("(300).tochar()", @() (300).tochar());
show("(65.7).tochar()", @() (65.7).tochar());
foreach (s in ["inf", "-inf", "nan", "0x10", "1e3", "1.5", "12abc", " 12", "12 ", "abc", "", "-", "99999999999999999999", "1E2", ".5", "-.5e1"]) {
  show("\"" + s + "\".tointeger()", @() s.tointeger());
  show("\"" + s + "\".tofloat()", @() s.tofloat());
}
show("\"0x10\".tointeger(16)", @() "0x10".tointeger(16));
show("\"ff\".tointeger(16)", @() "ff".tointeger(16));
show("\"1e3\".tointeger(16)", @() "1e3".tointeger(16));
show("\"z\".tointeger(36)", @() "z".tointeger(36));
local nan = sqrt(-1);
show("nan == nan", @() nan == nan);
show("nan < 1", @() nan < 1);
show("nan > 1", @() nan > 1);
show("nan <= 1", @() nan <= 1);
show("nan >= 1", @() nan >= 1);
show("nan <=> 1", @() nan <=> 1);
show("1 <=> nan", @() 1 <=> nan);
show("1 == 1.0", @() 1 == 1.0);
show("1 <=> 1.5", @() 1 <=> 1.5);
show("\"a\\0b\" < \"a\\0c\"", @() "a\x00b" < "a\x00c");
show("\"a\\0b\" == \"a\\0c\"", @() "a\x00b" == "a\x00c");
show("\"a\\0b\" <=> \"a\"", @() "a\x00b" <=> "a");
show("\"a\" < \"ab\"", @() "a" < "ab");
show("\"b\" <=> \"abc\"", @() "b" <=> "abc");
show("\"10\" <=> \"9\"", @() "10" <=> "9");
show("\"apple\" <=> \"apricot\"", @() "apple" <=> "apricot");
local n = null, s = "a", i = 1, t = {}, f = 1.5, b = true, a = [];
foreach (pair in [[n, i], [i, n], [n, s], [s, n], [n, t], [t, n], [n, b], [n, f], [n, n], [s, i], [i, s], [t, a], [a, t], [b, i], [i, b], [f, s], [b, b], [true, false]]) {
  local x = pair[0], y = pair[1];
  local name = typeof x + "," + typeof y;
  show(name + " <", @() x < y);
  show(name + " >=", @() x >= y);
  show(name + " <=>", @() x <=> y);
}
class C { v = 0; constructor(x) { v = x; } function _cmp(o) { return v - o.v; } }
class D { function _cmp(o) { return "x"; } }
show("C(1) < C(2)", @() C(1) < C(2));
show("C(5) <=> C(2)", @() C(5) <=> C(2));
show("C(1) < 1", @() C(1) < 1);
show("1 > C(1)", @() 1 > C(1));
show("D() < D()", @() D() < D());
local same = C(3);
show("same <= same", @() same <= same);

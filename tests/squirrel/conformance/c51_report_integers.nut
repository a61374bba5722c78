// The error report prints integer locals as C ints (their low 32 bits, signed) and floats with
// fourteen significant digits.
function f() {
  local big = 12345678901234, neg = -12345678901234, top = 0x7fffffffffffffff, edge = 2147483648;
  local small = -5, fl = 1e20, tiny = -0.5, third = 1.0 / 3;
  throw "stop";
}
f();

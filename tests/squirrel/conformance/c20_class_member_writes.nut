// Every way of writing an existing member of a built class from outside it is refused,
// before and after the class has instances; the members keep their values.
class Shape {
  static sides = 3;
  colour = "red";
  function area() { return 0; }
}
local writes = [
  ["assign static", @() Shape.sides = 4],
  ["assign field default", @() Shape.colour = "blue"],
  ["assign method", @() Shape.area = @() 1],
  ["assign missing", @() Shape.missing = 1],
  ["compound", @() Shape.sides += 1],
  ["post increment", @() Shape.sides++],
  ["pre decrement", @() --Shape.sides],
  ["computed key", function() { local k = "sides"; Shape[k] = 9; }],
  ["through alias", function() { local c = Shape; c.sides = 9; }],
];
foreach (phase in ["built", "instantiated"]) {
  if (phase == "instantiated") Shape();
  foreach (w in writes) {
    try { w[1](); print(phase + " " + w[0] + ": ok\n"); }
    catch (e) { print(phase + " " + w[0] + ": " + e + "\n"); }
  }
}
print(Shape.sides + " " + Shape.colour + " " + Shape().area() + "\n");
// Methods may still be replaced once the class has instances; new members may not.
Shape.area <- function() { return sides * 10; };
print(Shape().area() + "\n");
try { Shape.perimeter <- 1; } catch (e) { print(e + "\n"); }

// Instances iterate only through _nexti, also when it is inherited.
class Range {
  n = 0;
  constructor(count) { n = count; }
  function _nexti(prev) { local i = prev == null ? 0 : prev + 1; return i < n ? i : null; }
  function _get(i) { if (typeof i == "integer") return i * i; throw null; }
}
class LongRange extends Range {}
foreach (r in [Range(3), LongRange(4)]) {
  foreach (k, v in r) print(k + "=" + v + " ");
  print("\n");
}
foreach (plain in [Shape(), class {}()]) {
  try { foreach (k, v in plain) print(k + " "); print("ok\n"); }
  catch (e) { print(e + "\n"); }
}

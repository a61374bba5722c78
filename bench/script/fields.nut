// Instance field reads and writes from outside and from methods.
class Point {
  x = 0; y = 0; z = 0;
  function step() { x = x + 1; y = y + x; z = z - 1; }
}
local p = Point();
local t0 = clock();
for (local i = 0; i < 2000000; i++) {
  p.x = p.x + 1;
  p.y = p.y + p.x;
  p.step();
}
print("fields " + (clock() - t0) + " s (" + p.y + ")\n");

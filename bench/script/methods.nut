// Method calls on class instances.
class Counter {
  n = 0;
  function add(k) { n += k; return this; }
  function get() { return n; }
}
local c = Counter();
local t0 = clock();
for (local i = 0; i < 3000000; i++) { c.add(1); c.get(); }
print("methods " + (clock() - t0) + " s (" + c.get() + ")\n");

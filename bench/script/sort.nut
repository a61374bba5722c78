// Sorting with a script comparator: every comparison is a call back into the script.
local n = 100000;
local a = array(n);
local seed = 12345;
for (local i = 0; i < n; i++) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  a[i] = seed % 1000;
}
local t0 = clock();
local total = 0;
for (local round = 0; round < 4; round++) {
  local b = clone a;
  b.sort(@(x, y) x <=> y);
  total += b[n / 2];
  b.sort(function(x, y) { return y - x; });
  total += b[0];
}
print("sort " + (clock() - t0) + " s (" + total + ")\n");

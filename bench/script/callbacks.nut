// Array callbacks: map, apply, filter and reduce, every element a call back into the script.
local n = 20000;
local a = array(n);
for (local i = 0; i < n; i++) a[i] = i % 1000;
local t0 = clock();
local total = 0;
for (local round = 0; round < 20; round++) {
  local m = a.map(@(x) x * 2);
  local f = m.filter(@(i, x) x % 3 == 0);
  local b = clone a;
  b.apply(@(x, i) x + i);
  total += f.len() + b.reduce(@(s, x) s + x) % 1000 + m[round];
}
print("callbacks " + (clock() - t0) + " s (" + total + ")\n");

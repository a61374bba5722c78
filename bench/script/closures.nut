// Closures capturing locals, and generators resumed in loops.
function counter() { local n = 0; return function() { n += 1; return n; }; }
function range(n) { for (local i = 0; i < n; i++) yield i; }
local t0 = clock();
local s = 0;
for (local k = 0; k < 1000; k++) {
  local c = counter();
  for (local i = 0; i < 5000; i++) s += c();
  foreach (v in range(5000)) s += v;
}
print("closures " + (clock() - t0) + " s (" + s + ")\n");

// String formatting: numbers to text through format() and tostring().
local t0 = clock();
local total = 0;
for (local i = 0; i < 400000; i++) {
  local s = format("%d:%s:%.2f", i, "x", i * 0.5);
  total += s.len() + i.tostring().len() + (i * 0.25).tostring().len();
}
print("format " + (clock() - t0) + " s (" + total + ")\n");

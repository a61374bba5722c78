// Appending: arrays grown one value at a time well past the size where their storage leaves
// the small-object pool (100000 values, 1.6 MB), then emptied and grown again.
local t0 = clock();
local total = 0;
for (local round = 0; round < 40; round++) {
  local a = [];
  for (local i = 0; i < 100000; i++) a.append(i);
  total += a.len();
}
print("append " + (clock() - t0) + " s (" + total + ")\n");

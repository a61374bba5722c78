// String concatenation: building strings piece by piece.
local t0 = clock();
local total = 0;
for (local k = 0; k < 300; k++) {
  local s = "";
  for (local i = 0; i < 4000; i++) s += "ab" + i;
  total += s.len();
}
print("concat " + (clock() - t0) + " s (" + total + ")\n");

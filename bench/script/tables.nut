// Allocation churn: small tables, arrays and instances made and dropped at once, with slots
// added, arrays grown by push, copies by clone, and the last 20000 of them kept alive (as a
// game keeps its levels' records) until newer ones replace them.
class Point { x = 0; y = 0; constructor(a, b) { x = a; y = b; } }
local t0 = clock();
local sum = 0;
local recent = array(20000);
for (local i = 0; i < 600000; i++) {
  local t = { id = i, name = "p", tags = [i, i + 1] };
  t.extra <- i & 7;
  local a = [];
  for (local k = 0; k < 4; k++) a.push(k + i);
  local p = Point(i, a[3]);
  local c = clone t;
  c.id = p.y;
  sum += c.id - t.id + a.len() + t.tags.len() + t.extra;
  recent[i % 20000] = (i % 3 == 0) ? c : a;
}
print("tables " + (clock() - t0) + " s (" + sum + ")\n");

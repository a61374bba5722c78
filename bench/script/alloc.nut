// Allocation: many short-lived tables, arrays and instances, with a live set kept.
class Node { value = 0; next = null; constructor(v, n) { value = v; next = n; } }
local t0 = clock();
local keep = [];
local sum = 0;
for (local round = 0; round < 20; round++) {
  local head = null;
  for (local i = 0; i < 50000; i++) {
    head = Node(i, head);
    local t = { a = i, b = [i, i + 1] };
    sum += t.b[1] - t.a;
  }
  keep.push(head);
  if (keep.len() > 4) keep.remove(0);
}
print("alloc " + (clock() - t0) + " s (" + sum + ")\n");

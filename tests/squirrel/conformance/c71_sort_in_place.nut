// A sort whose comparator writes into the array it sorts, and one that fails part way.
local a = [5, 3, 8, 1, 9, 2, 7];
local calls = 0;
a.sort(function(x, y) { calls++; if (calls == 4) a[0] = 100; return x <=> y; });
foreach (v in a) print(v + " "); print("\n");
local b = [4, 1, 3, 2, 6, 5];
local n = 0;
try { b.sort(function(x, y) { if (++n == 5) throw "stop"; return x <=> y; }); } catch (e) print(e + "\n");
foreach (v in b) print(v + " "); print("\n");
local c = [3, 1, 2];
try { c.sort(function(x, y) { c.pop(); return x <=> y; }); } catch (e) print(e + "\n");
print(c.len() + "\n");

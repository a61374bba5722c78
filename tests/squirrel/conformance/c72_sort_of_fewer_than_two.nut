// Arrays of fewer than two elements are left as they are: the comparator is never called, so
// one that never answers 0, or one that changes the array, does no harm there.
local calls = 0;
local never_equal = function(x, y) { calls++; return x >= y ? -1 : 1; };
local one = [5];
one.sort(never_equal);
print(one[0] + " " + calls + "\n");
one.sort(function(x, y) { one.push(1); return 0; });
print(one.len() + "\n");
local none = [];
none.sort(never_equal);
print(none.len() + " " + calls + "\n");
local t = {};
local r = [t].sort(function(x, y) { throw "called"; });
print((r[0] == t) + "\n");
// From two elements on, the comparator runs and may still be found inconsistent.
try { [2, 1].sort(never_equal); } catch (e) print(e + "\n");
print((calls > 0) + "\n");

// Array and table methods that change their object give it back; table map; errors thrown
// from callbacks reach the caller unchanged.
local a = [3, 1];
print((a.append(2) == a) + " " + (a.push(2) == a) + " " + (a.extend([9]) == a) + " " + (a.reverse() == a) + " " +
      (a.insert(0, 1) == a) + " " + (a.sort() == a) + " " + (a.resize(3) == a) + " " + (a.clear() == a) + "\n");
print(a.append(1).append(2).push(3).len() + " " + [1, 2].extend([3]).reverse()[0] + "\n");
local t = {};
print((t.rawset("a", 1) == t) + " " + (t.clear() == t) + " " + (t.setdelegate({}) == t) + " " + typeof t.rawset("b", 2).rawset("c", 3) + "\n");
class C { x = 1; static s = 2; }
local i = C();
print((C.rawset("x", 5) == C) + " " + (i.rawset("x", 3) == i) + " " + typeof C.rawset("x", 5) + " " + typeof i.rawset("x", 3) + "\n");
class D {}
print(typeof D.newmember("y", 1) + " " + typeof D.rawnewmember("z", 1) + " " + typeof D.setattributes("y", 1) + "\n");
// map on a table gives an array of what the function returns for (key, value).
local src = {a = 1, b = 2};
local m = src.map(@(k, v) k + v * 10);
m.sort();
print(m[0] + " " + m[1] + " " + typeof m + " " + {}.map(@(k, v) 1).len() + " " + src.map(function(k, v) { return typeof this; })[0] + "\n");
local function check(f) { try { f(); print("no error\n"); } catch (e) print(e + "\n"); }
check(@() src.map(@(v) v));
check(@() src.map(1));
check(@() [1].map(1));
check(@() src.map(function(k, v) { throw "from map"; }));
check(@() src.filter(function(k, v) { throw "from table filter"; }));
check(@() [1, 2].filter(function(i, v) { throw "from array filter"; }));
check(@() [3, 1, 2].sort(function(a, b) { throw "from sort"; }));
check(@() [3, 1, 2].sort(function(a, b) { return "x"; }));
check(@() [1, 2].apply(function(v) { throw "from apply"; }));
check(@() [1, 2].reduce(function(p, v) { throw "from reduce"; }));

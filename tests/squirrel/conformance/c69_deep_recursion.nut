// A finite recursion far deeper than a C stack would allow finishes: a walk down a list of
// 200000 nodes and a tree of that depth. Native callbacks nest too, within their own limit.
local list = null
for (local i = 0; i < 200000; i++) list = { v = i, next = list }
function length(l) { return l == null ? 0 : 1 + length(l.next) }
function sum(l) { if (l == null) return 0; return l.v + sum(l.next) }
print(length(list) + " " + sum(list) + "\n")
class Tree {
  kid = null
  constructor(depth) { if (depth > 0) kid = Tree(depth - 1) }
  function height() { return kid == null ? 0 : 1 + kid.height() }
}
print(Tree(50000).height() + "\n")
function gen(n) { if (n > 0) foreach (v in gen(n - 1)) yield v; yield n }
local last = 0
foreach (v in gen(2000)) last = v
print(last + "\n")
function viaCall(n) { return n == 0 ? 0 : 1 + viaCall.call(this, n - 1) }
try { print(viaCall(10) + "\n") } catch (e) print(e + "\n")

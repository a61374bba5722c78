// A generator made from a method of an object that nothing else holds can read the object's
// members when it starts.
class Bag {
  items = null
  constructor(...) { items = vargv }
  function each() { foreach (i in items) yield i }
  function pairs() { foreach (i, v in items) yield i + "=" + v }
}
foreach (v in Bag(1, 2, 3).each()) print(v + " ")
print("\n")
local b = Bag("a", "b")
local g = b.pairs()
b = null
foreach (v in g) print(v + " ")
print("\n")
// Once it has run, a generator holds its `this` weakly.
local holder = { v = 5, function gen() { yield this.v; yield this == null ? "gone" : "here" } }
local hg = holder.gen()
print(resume hg + " ")
holder = null
print(resume hg + "\n")

// A suspended generator holds its `this` weakly: once the object is gone the generator
// reads null there.
class Walker {
  step = 2
  function walk() { yield step; yield step * 2 }
}
local w = Walker()
local out = []
foreach (v in w.walk()) out.append(v)
print("from a kept object: " + out[0] + " " + out[1] + "\n")

local holder = { v = 5, function gen() { yield this.v; yield this == null ? "gone" : "here"; yield v } }
local g = holder.gen()
print(resume g); print("\n")
holder = null
print(resume g); print("\n")
try { print(resume g) } catch (e) print("error: " + e + "\n")

local env = { e = 7 }
local bound = (function() { yield e; yield e }).bindenv(env)()
print(resume bound); print("\n")
env = null
try { print(resume bound) } catch (e) print("error: " + e + "\n")

function lengths() { yield this.len(); yield this.len() }
local lg = lengths.call([1, 2, 3])
try { print(resume lg + "\n"); print(resume lg + "\n") } catch (e) print("error: " + e + "\n")
local sg = (function() { yield this; yield this + "!" }).call("text")
print(resume sg); print(" "); print(resume sg); print("\n")

// An object that keeps its own generator is no cycle: it goes when its last reference does.
local cycles = { gen = null }
cycles.gen = (function() { yield 1 }).call(cycles)
local watch = cycles.weakref()
cycles = null
print("kept by its generator: " + (watch.ref() == null ? "no" : "yes") + "\n")

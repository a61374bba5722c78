// A class goes when its last reference does: its methods do not keep it (a method keeps only
// the base class it reaches through `base`). Cycles through classes count as 3.2 counts them.
class B { function f() { return "B.f" } }
class C extends B { function g() { return base.f() } function h() { return 2 } }
local wb = B.weakref(), wc = C.weakref()
local m = C.g
::C <- null
print("class gone, its method held: " + (wc.ref() == null) + "\n")
::B <- null
print("base kept by the method: " + (wb.ref() == null) + " " + m.call(null) + "\n")
m = null
print("base gone with the method: " + (wb.ref() == null) + "\n")
for (local i = 0; i < 1000; i++) {
  local k = class { v = i; function get() { return v } }
  local o = k()
}
print("classes made in a loop: " + collectgarbage() + "\n")

foreach (body in ["", "function f() {}", "function f() {} function g() {}", "x = 1; function f() {}",
                  "function f() {} static sa = []"]) {
  local run = compilestring(@"
    local out = []
    local t = { cls = null }
    t.cls = class { owner = null; " + body + @" }
    t.cls.owner <- t
    t = null
    out.append(collectgarbage())
    local c = class { owner = null; " + body + @" }
    c.owner <- c
    c = null
    out.append(collectgarbage())
    class Base { function f() {} }
    local d = class extends Base { owner = null; " + body + @" }
    d.owner <- d
    d = null
    out.append(collectgarbage())
    local k = class { own = null; " + body + @" }
    local i = k()
    i.own = i
    k = null; i = null
    out.append(collectgarbage())
    return out")
  print("{" + body + "}: " + run().reduce(@(a, b) a + " " + b) + "\n")
}
class Node { next = null; function link(n) { next = n } }
local a = Node(), b = Node()
a.link(b); b.link(a)
a = null; b = null
print("two instances in a cycle: " + collectgarbage() + "\n")
class Holder { static all = []; function f() {} }
Holder.all.append(Holder)
::Holder <- null
print("class in its own static: " + collectgarbage() + "\n")

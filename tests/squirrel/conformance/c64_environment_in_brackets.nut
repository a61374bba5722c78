// function[env](...), @[env](...) and a named function with [env]: the closure is made bound
// to env, held weakly as bindenv holds it.
local env = { k = 10, name = "env" }
local f = function[env](x) { return x + k }
print(f(1) + "\n")
local g = @[env](x) x * k
print(g(3) + "\n")
function named[env](y) { return name + y }
print(named("!") + " " + named.getinfos().name + "\n")
local function lf[env]() { return k + 1 }
print(lf() + "\n")
local t = { m = 2, function tm[env]() { return k } }
t.h <- function[env]() { return this.k }
print(t.h() + " " + t.tm() + "\n")
::kept <- { v = 4 }
class C {
  v = 3
  function get() { return function[this]() { return v } }
  function other[::kept]() { return v }
}
local ci = C()
print(ci.get()() + " " + ci.other() + "\n")
print([1, 2, 3].map(@[env](a) a + k).reduce(@(a, b) a + b) + "\n")
local e2 = { k = 100 }
local f4 = function[e2](a, b = 1) { return k + a + b }
print(f4(1) + " " + f4(2, 3) + "\n")
function outer() { local loc = { k = 7 }; return function[loc]() { return k } }
local lost = outer()
try { print(lost() + "\n") } catch (e) print("environment gone: " + e + "\n")
local gone = function[{ q = 5 }]() { return this == null ? "gone" : q }
print(gone() + "\n")
local keep = { k = 1 }
local bound = function[keep]() { return k }
print(bound.bindenv({ k = 2 }).getinfos().name + " " + bound() + "\n")
function gen[env]() { yield k; yield k + 1 }
foreach (x in gen()) print(x + " ")
print("\n")
class D {}
foreach (v in [1, 1.5, "s", true, null, [1], {}, D, D(), print, @() 1, blob(1)]) {
  try {
    local b = function[v]() { return typeof this }
    print(typeof v + ": " + b() + "\n")
  } catch (e) print(typeof v + ": " + e + "\n")
}
foreach (src in ["local f = function[]() {}", "local e = {}; local f = function[e, e]() {}"]) {
  try { compilestring(src) } catch (e) print(e + "\n")
}

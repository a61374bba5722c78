// When objects go: weak references after the last strong one is dropped, values a native call
// leaves behind, and what collectgarbage() counts for cycles.
function mk() { return {} }
local w1 = mk().weakref()
print("1 " + (w1.ref() == null) + "\n")
local t = {}
local w2 = t.weakref()
t = null
print("2 " + (w2.ref() == null) + "\n")
local w3
{
  local inner = [1]
  w3 = inner.weakref()
}
print("3 " + (w3.ref() == null) + "\n")
local w4 = [].weakref()
print("4 " + (w4.ref() == null) + "\n")
local w5
foreach (x in [{}]) w5 = x.weakref()
print("5 " + (w5.ref() == null) + "\n")
local a = {}, w6 = a.weakref()
a = 1
print("6 " + (w6.ref() == null) + "\n")
function f() { local x = {}; return x.weakref() }
local w7 = f()
print("7 " + (w7.ref() == null) + "\n")
local w8 = (function() { return {}.weakref() })()
print("8 " + (w8.ref() == null) + "\n")
local arr = [{}]
local w9 = arr[0].weakref()
arr.pop()
print("9 " + (w9.ref() == null) + "\n")
local tb = {k = {}}
local w10 = tb.k.weakref()
delete tb.k
print("10 " + (w10.ref() == null) + "\n")
local w11 = (clone {}).weakref()
print("11 " + (w11.ref() == null) + "\n")
local cyc = {}; cyc.self <- cyc
local w12 = cyc.weakref()
cyc = null
print("12 " + (w12.ref() == null) + "\n")
print("gc " + collectgarbage() + "\n")
print("12b " + (w12.ref() == null) + "\n")
local s = {}
local w13 = s.weakref()
s = {}
print("13 " + (w13.ref() == null) + "\n")
local w14 = {a = {}}.a.weakref()
print("14 " + (w14.ref() == null) + "\n")
function g(o) { return o.weakref() }
local w15 = g({})
print("15 " + (w15.ref() == null) + "\n")
local w16 = g([1,2,3].map(@(x) x))
print("16 " + (w16.ref() == null) + "\n")
for (local i = 0; i < 1; i++) { local q = {}; w16 = q.weakref() }
print("17 " + (w16.ref() == null) + "\n")
local t = {}
local w = t.weakref()
print(w.ref() == t)
print("\n")
t = null
print(w.ref() == null)
print("\n")
local ca = {}, cb = {}
ca.b <- cb; cb.a <- ca
ca = null; cb = null
print("two tables " + collectgarbage() + "\n")
class Node { next = null }
local n1 = Node(), n2 = Node()
n1.next = n2; n2.next = n1
local wn = n1.weakref()
n1 = n2 = null
print("two instances " + collectgarbage() + " " + (wn.ref() == null) + "\n")
local x = {}, y = {}, z = {}
x.y <- y; y.z <- z; z.x <- x
x = y = z = null
print("three tables " + collectgarbage() + "\n")
local self = []
self.append(self)
local ws = self.weakref()
self = null
print((ws.ref() == null) + " " + collectgarbage() + " " + (ws.ref() == null) + "\n")
for (local i = 0; i < 3; i++) { local c = {}; c.c <- c; }
print("three loops " + collectgarbage() + "\n")

// A member of `this` that is not there is looked up in the root table, as a bare name is,
// and the root table is searched as any table: its delegate and the methods all tables have.
function show(label, f) {
  try { print(label + " => " + f() + "\n") } catch (e) print(label + " => error: " + e + "\n")
}
::level <- 10
local box = {
  own = 1
  function read() { return this.level }
  function write() { this.level = 20; return ::level }
  function index() { this["level"] = 30; return this["level"] }
  function bump() { this.level += 1; this.level++; return ::level }
  function has() { return ("level" in this) + " " + this.rawin("level") }
  function size() { return len() + " " + this.len() }
}
show("read", @() box.read())
show("write", @() box.write())
show("index", @() box.index())
show("bump", @() box.bump())
show("has", @() box.has())
show("size", @() box.size())
show("missing", @() box.nothing)

class Counter {
  n = 0
  function global() { return this.level }
  function setglobal() { this.level = 99; return ::level }
  function count() { return len() }
  function names() { return keys() }
  function own() { return rawget("n") + " " + typeof getclass() }
  function absent() { return this.nowhere }
}
local c = Counter()
show("method reads a global", @() c.global())
show("method writes a global", @() c.setglobal())
show("len() in a method", @() c.count())
show("keys() in a method", @() c.names())
show("instance methods first", @() c.own())
show("absent", @() c.absent())

function size() { return len() }
function thissize() { return this.len() }
show("len on the root", @() size() == thissize())
show("len with integer this", @() size.call(5))
show("len with string this", @() size.call("abc"))
show("len with null this", @() thissize.call(null))
show("tostring with null this", @() (@() tostring()).call(null))

local fallback = { function _get(k) { return "delegate gives " + k } }
getroottable().setdelegate(fallback)
show("root delegate", @() undefined_name)
show("root delegate from a method", @() c.absent())
getroottable().setdelegate(null)
show("root delegate gone", @() undefined_name)

// Behaviour the reference interpreter shows that scripts written for it rely on.
// A base class is locked once an instance of a class derived from it exists.
class Base { a = 1; }
class Derived extends Base { b = 2; }
Base.c <- 3;
local d = Derived();
try { Base.e <- 4; } catch (e) { print(e + "\n"); }
Base.m <- function() { return "methods still join"; };
print(Base().m() + "\n");
// Weak references read as their object from every container read.
// top() and pop() give the element as stored.
local obj = { n = 7 };
local holder = { w = obj.weakref() }, list = [obj.weakref()];
(function() {
  foreach (k, v in holder) print(typeof v + " ");
  foreach (v in list) print(typeof v + " ");
  print(typeof holder.rawget("w") + " " + typeof list.map(@(v) v)[0] + " " + typeof list.top() + " " + list.reduce(@(p, c) c).n + "\n");
})();
local other = { n = 8 };
local w = other.weakref();
local w2 = other.weakref();
local box = { w = w2 };
w2 = null;
other = null;
print(typeof w.ref() + " " + typeof box.w + "\n");
// Strings that are not numbers.
foreach (s in ["abc", "", "-"]) {
  try { s.tointeger(); } catch (e) { print(e + " "); }
  try { s.tofloat(); } catch (e) { print(e + "\n"); }
}
// split keeps inner empty pieces but never a trailing one.
foreach (s in ["", ",", "a,b,", ",a,,b", "abc"]) print(split(s, ",").len() + " ");
print(split(",a,,b,", ",", true).len() + "\n");
// Bytes above 127 read as negative numbers.
local high = "A\xe9\xff";
print(high[1] + " " + high[2] + " ");
foreach (c in high) print(c + " ");
print("\n");
// Clone only copies containers.
foreach (x in [5, "s", null, @() 1]) { try { clone x; } catch (e) { print(e + "; "); } }
print("\n");
// Class members: statics cannot be set from outside, _newmember only hears the class body,
// metamethods are not members.
class Counted {
  static names = [];
  function _newmember(k, v, attrs, isstatic) { names.push(k); rawnewmember(k, v, attrs, isstatic); }
  x = 1;
  function _tostring() { return "Counted"; }
}
Counted.later <- 5;
try { Counted.names = []; } catch (e) { print(e + " "); }
local keys = []; foreach (k, v in Counted) keys.push(k); keys.sort();
print(Counted.names.len() + " " + Counted.names[0] + " " + keys.len() + " " + ("_tostring" in Counted) + " " + Counted() + "\n");
// A closure keeps the root table it was made under.
local savedroot = getroottable();
local newroot = { print = print, tag = "new" };
tag <- "old";
setroottable(newroot);
local late = compilestring("return ::tag;");
print(::tag + " " + late() + "\n");
setroottable(savedroot);
// Ordering errors show the values.
try { "a" < 1; } catch (e) { print(e + "\n"); }

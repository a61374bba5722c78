// What reaches the caller when a function called by a library function fails: a sort comparator
// that fails with anything but a text fails the sort with "compare func failed"; a thrown null
// stays null through map, filter, call, acall and threads.
class Err { function _tostring() { return "Err!"; } }
foreach (val in [Err(), 5, null, [1], "str", 1.5]) {
  try { [3,1,2].sort(function(a, b) { throw val; }); } catch (e) { print("sort " + typeof e + " " + e + "\n"); }
}
try { [3,1,2].sort(function(a, b) { return nosuch; }); } catch (e) { print("sort " + typeof e + " " + e + "\n"); }
try { [3,1,2].sort(@(a,b) null); } catch (e) { print("sort " + typeof e + " " + e + "\n"); }
foreach (val in [null, "str"]) {
  try { [1,2].map(function(x) { throw val; }); } catch (e) { print("map " + typeof e + " " + e + "\n"); }
  try { [1,2].filter(function(i, x) { throw val; }); } catch (e) { print("filter " + typeof e + " " + e + "\n"); }
  try { [1,2].reduce(function(x, y) { throw val; }); } catch (e) { print("reduce " + typeof e + " " + e + "\n"); }
  try { ({a=1}).filter(function(k, x) { throw val; }); } catch (e) { print("tfilter " + typeof e + " " + e + "\n"); }
  try { (function() { throw val; }).call(null); } catch (e) { print("call " + typeof e + " " + e + "\n"); }
  try { (function() { throw val; }).acall([null]); } catch (e) { print("acall " + typeof e + " " + e + "\n"); }
  try { local th = newthread(function() { throw val; }); th.call(); } catch (e) { print("thread " + typeof e + " " + e + "\n"); }
  try { local th = newthread(function() { suspend(1); throw val; }); th.call(); th.wakeup(); } catch (e) { print("wakeup " + typeof e + " " + e + "\n"); }
}
// A float that is not a number, or is too large, formats as an integer the processor's way.
print(format("%d %x %d %d", 0.0 / 0.0, 1.0 / 0.0, -1.0 / 0.0, 1e30) + "\n");

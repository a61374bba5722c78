// Calls, threads and errors: pcall and pacall still raise (without the error handler), call
// reports an error where it happens even inside a try, thread status and stack information,
// wakeupthrow with and without passing the error on.
local function show(label, f) {
  try { local r = f(); print(label + " => " + (r == null ? "null" : r.tostring()) + "\n"); } catch (e) { print(label + " => error: " + e + "\n"); }
}
local function two(a, b) { return a + b; }
show("two.pcall(null, 1)", @() two.pcall(null, 1));
show("two.pcall()", @() two.pcall());
show("two.call(null, 1)", @() two.call(null, 1));
show("two.pcall(null,1,2)", @() two.pcall(null, 1, 2));
show("two.acall([null, 1])", @() two.acall([null, 1]));
show("two.pacall([null, 1])", @() two.pacall([null, 1]));
show("print.pcall(null, 1, 2)", @() print.pcall(null, 1, 2));
show("(@() throw \"x\").pcall(null)", @() (@() (function() { throw "x"; })()).pcall(null));
local co = newthread(function(a) {
  local inner = a * 2;
  local got = suspend(inner);
  try { suspend("second"); } catch (e) { return "caught " + e; }
  return "end";
});
show("co.call(5)", @() co.call(5));
show("co.getstatus()", @() co.getstatus());
show("co.call(6) while suspended", @() co.call(6));
show("stackinfos", function() {
  local si = co.getstackinfos(0);
  local s = si.func + " " + si.line + " ";
  local keys = []; foreach (k, v in si) keys.push(k); keys.sort();
  foreach (k in keys) s += k + ",";
  if ("locals" in si) { local lk = []; foreach (k, v in si.locals) if (k != "this") lk.push(k + "=" + v); lk.sort(); foreach (x in lk) s += " " + x; }
  return s;
});
show("co.getstackinfos(5)", @() co.getstackinfos(5));
show("co.wakeup(1)", @() co.wakeup(1));
show("co.wakeupthrow(\"boom\")", @() co.wakeupthrow("boom"));
show("co.getstatus() after", @() co.getstatus());
local co2 = newthread(function() { suspend(1); return 2; });
co2.call();
show("co2.wakeupthrow(\"uncaught\")", @() co2.wakeupthrow("uncaught"));
show("co2 status", @() co2.getstatus());
local co3 = newthread(function() { suspend(1); return 2; });
co3.call();
show("co3.wakeupthrow(\"x\", false)", @() co3.wakeupthrow("x", false));
show("co3 status", @() co3.getstatus());
show("wakeup idle", @() newthread(@() 1).wakeup());

foreach (f in [@() two.pcall(), @() two.call(), @() print.call(), @() (@() 1).call(), @() (@() typeof this).call(), @() newthread(two).call()]) { try { print(f() + "\n"); } catch (e) print(e + "\n"); }
try { local x = (function() { local q = 1; throw "in try"; }).call(null); } catch (e) print(e + "\n");

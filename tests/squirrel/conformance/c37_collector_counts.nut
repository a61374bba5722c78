// What the collector counts: a captured variable of a running function that no closure uses
// any more is found unreachable once (and again after a closure has used it since);
// resurrectunreachable() finds it but does not hand it out, so its array may be empty.
function outer() {
  local x = 1;
  local k = function() { return x; };
  k = null;
  print("a " + collectgarbage() + "\n");
  print("b " + collectgarbage() + "\n");
  local k2 = function() { return x; };
  print("c " + collectgarbage() + "\n");
  k2 = null;
  print("d " + collectgarbage() + "\n");
  print("e " + collectgarbage() + "\n");
}
outer();
print("after return " + collectgarbage() + "\n");
local events = [];
setdebughook(function(type, src, line, name) { events.push(type); });
setdebughook(null);
local cyc = {}; cyc.me <- cyc; cyc = null;
local r = resurrectunreachable();
print(r.len() + " " + typeof r[0] + "\n");
r = null;
print("with the hook's variable " + collectgarbage() + "\n");
local y = 5;
local k3 = function() { return y; };
k3 = null;
r = resurrectunreachable();
print(typeof r + " " + r.len() + "\n");
print("found again " + collectgarbage() + "\n");
print("then " + collectgarbage() + " " + (resurrectunreachable() == null) + "\n");

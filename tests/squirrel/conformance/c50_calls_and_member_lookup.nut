// acall and pacall with an empty argument array, the argument array kept alive through the
// call, a _get that fails inside a method (no fallback to the globals) and the global `stream`
// class.
foreach (f in [function(...) {}, @(a) a, function(a, ...) {}, @(a, b = 1) a, print, function() {}]) {
  local line = "";
  foreach (args in [[], [null], [null, 1], [null, 1, 2, 3]]) {
    try { f.acall(args); line += "ok | "; } catch (e) line += e + " | ";
    try { f.pacall(args); line += "ok | "; } catch (e) line += e + " | ";
  }
  print(line + "\n");
}
foreach (f in [collectgarbage, clock, dummy, resurrectunreachable]) {
  try { print(typeof f.acall([]) + "\n"); } catch (e) print(e + "\n");
}
local b = []; b.append(b); b = null;
print(collectgarbage() + "\n");
print(typeof resurrectunreachable.acall([null]) + "\n");

class Strict {
  function _get(k) { throw "no member " + k; }
  function a() { return typeof getroottable(); }
  function b() { return typeof print; }
  function c() { print(""); return "called"; }
}
class Quiet {
  function _get(k) { throw null; }
  function a() { return typeof getroottable(); }
}
class Deep {
  depth = 0;
  function _get(k) { depth++; if (depth > 3) throw "deep"; return f(); }
  function f() { return typeof print; }
}
foreach (m in ["a", "b", "c"]) {
  try { print(m + ": " + Strict()[m]() + "\n"); } catch (e) print(m + " => " + e + "\n");
}
print(Quiet().a() + "\n");
try { print(Deep().f() + "\n"); } catch (e) print("Deep => " + e + "\n");

print(typeof stream + " " + (blob(1) instanceof stream) + " " + (stdout instanceof stream) + " " + (blob.getbase() == stream) + "\n");

// Calling a suspended thread tries to call the value it handed out; a thread's failure is
// reported in the thread and again where it lands; foreach over an instance whose _nexti
// gives an index that cannot be read; writen on a file opened for reading; a blob constructed
// twice.
foreach (i, f in [
  function(p) { suspend("s"); },
  function(p) { suspend(); },
  function(p) { suspend(null); },
  function(p) { suspend([]); },
  function(p) { local x = suspend(1); return x; },
]) {
  local th = newthread(f);
  th.call(7);
  try { th.call(); } catch (e) print(i + " " + e + "\n");
  try { print(i + " wake " + th.wakeup(3) + " " + th.getstatus() + "\n"); } catch (e) print(i + " wake error " + e + "\n");
}
local th = newthread(function() { local q = suspend(1); throw "inner " + q; });
th.call();
function wake() { th.wakeup(2); }
try { wake(); } catch (e) print("caught " + e + "\n");
class K { function _nexti(i) { return i == null ? "zz" : null; } function _get(k) { throw "custom"; } }
try { foreach (k, v in K()) print(k + "\n"); } catch (e) print("K " + e + "\n");
class K2 { function _nexti(i) { return i == null ? 0 : (i < 2 ? i + 1 : null); } function _get(k) { return k * 10; } }
foreach (k, v in K2()) print(k + "=" + v + "\n");
try { foreach (v in blob(0)) print(v + "\n"); } catch (e) print("empty blob " + e + "\n");
foreach (i, v in blob(2)) print("blob " + i + "=" + v + "\n");
local b = blob(2);
b.writen(7, 'c');
b.constructor(5);
print("reconstructed " + b.len() + " " + b.tell() + " " + b[0] + "\n");
local rx = regexp("a");
try { rx.constructor("b"); } catch (e) print("regexp again: " + e + "\n");
print(rx.match("b") + " " + rx.match("a") + "\n");
local name = "c43_suspended_threads_and_io.nut";
local fr = file(name, "r");
foreach (t in ['c', 'i', 'd']) print("writen " + t.tochar() + " " + fr.writen(1, t) + "\n");
fr.close();
local th2 = newthread(function() { suspend(1); });
th2.call();
function wakethrow() { th2.wakeupthrow("thrown"); }
wakethrow();

// The locals an uncaught error reports inside a foreach: over a generator the hidden iterator
// holds the index of the value last yielded, like the key; an index that _nexti handed out
// stays in the loop's slots even when its value cannot be read. Each case runs in a thread of
// its own, whose error is reported and then caught here.
function gen() { yield 10; yield 20; yield 30; }
function overGenerator() {
  local g = gen();
  foreach (i, v in g) { if (i == 1) throw "stop at the second value"; }
}
class NoGet { function _nexti(k) { return k == null ? 0 : null; } }
function unreadableFirst() {
  foreach (k, v in NoGet()) {}
}
class Later {
  function _nexti(k) { return k == null ? 0 : (k == 0 ? "a" : null); }
  function _get(k) { if (k == 0) return 5; throw "no " + k; }
}
function unreadableSecond() {
  local seen = [];
  foreach (k, v in Later()) seen.push(v);
}
class Throws { function _nexti(k) { if (k == null) return 0; throw "no next"; } function _get(k) { return 7; } }
function nextiFails() {
  foreach (k, v in Throws()) {}
}
foreach (f in [overGenerator, unreadableFirst, unreadableSecond, nextiFails]) {
  try { newthread(f).call(); } catch (e) {}
}

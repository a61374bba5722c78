// Messages of common runtime errors, each caught by the script.
local cases = [
  @() null.x,
  @() [1, 2] + 1,
  @() "a" < 1,
  @() -{},
  @() ~1.5,
  @() 5 % 0,
  @() (class {})().nothere,
  @() ({}).rawget("k"),
  @() [].pop(),
  @() { a = 1 } instanceof 5,
  @() delete {}.nokey,
  @() resume 5,
  @() (function() { yield 1; })().foo(),
  @() (@(a) a)(),
  @() array(-1),
  @() "abc".slice(2, 1),
  @() clone 5 + {} ,
];
foreach (i, f in cases) {
  try { f(); print(i + ": ok\n"); } catch (e) { print(i + ": " + e + "\n"); }
}

// Where a compile error about an assignment is reported, and calling a running thread.
foreach (src in [
  "local a = 1\n(a) = 5",
  "x <- 5 = 3",
  "local t = {}\nt.x.y() = 2",
  "local a = 1; (a) += 1",
  "local a = 1; a <- 2 + 3 * 4",
  "class A { function f() { base = 1; } }",
  "class A { function f() { base <- 1; } }",
  "class A { function f() { base += 1; } }",
  "local a = 1; a += (1)\nb <- 3 = 4",
]) {
  try { compilestring(src, "assign"); print("compiled\n"); } catch (e) print(e + "\n");
}
local th;
th = newthread(function() { return th.call(); });
try { th.call(); } catch (e) print("running: " + e + "\n");

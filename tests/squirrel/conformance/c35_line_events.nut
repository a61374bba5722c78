// Run with debug information (-d): line, call and return events of the debug hook through
// the statement forms, loops, empty statements, lambdas and generators.
local ev = [];
function f(n) {
  local s = 0;
  if (n > 1)
    s = 1;
  else
  {
    s = 2;
  }
  if (n)
    ;
  s++;
  for (;;)
  {
    break;
  }
  for (local i = 0; i < 2; i++)
  {
    s += i;
  }
  for (local i = 0;
       i < 2;
       i++) s--;
  while (s < 3)
  {
    s++
  }
  do
  {
    s--;
  }
  while (s > 1)
  switch (s) {
    case 1:
      s = 5;
      break;
    case 2:
      s = 6;
    default:
      s = 7;
  }
  try
  {
    throw "x";
  }
  catch (e)
  {
    s = 9;
  }
  local g = function() {
    return 1; };
  local t = { a = 1,
    b = 2 };
  foreach (k, v in [1, 2])
  {
    s += v;
  }
  {
  }
  local c = class {
    x = 1;
    function m() { return x; }
  };
  s += c().m();
  const LINE_K = 3;
  enum LineEnum { A, B };
  ;
  ;
  return s
    + LINE_K
    + g();
}
function gen() {
  yield 1;
  yield 2;
}
function h(n)
{

  return n;
}
local lam = @(x) x + 1;
setdebughook(function(type, src, line, name) { if (line < 100) ev.push(type.tochar() + line + name); });
f(2); f(0);
foreach (x in gen()) ev.push("v" + x);
h(1); lam(2);
local steps = 0;
while (steps < 3) { steps++; }
do { steps--; } while (steps > 0)
setdebughook(null);
local o = "";
foreach (i, e in ev) o += e + ((i % 12 == 11) ? "\n" : " ");
print(o + "\n");

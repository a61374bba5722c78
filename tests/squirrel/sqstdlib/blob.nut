// The blob class and the byte-order helpers of the blob library.
function check(label, f) {
  try { print(label + " -> " + f() + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}
function bytes(b) {
  local s = "";
  foreach (i, v in b) s += (i ? " " : "") + v;
  return "[" + s + "]";
}

// Construction, length, typeof and the read/write pointer.
local b = blob();
print(typeof b + " " + b.len() + " " + b.tell() + " " + (b.eos() == 1) + "\n");
local z = blob(4);
print(z.len() + " " + bytes(z) + " " + z.tell() + "\n");

// Every number format written and read back, with the bytes it takes.
local formats = [
  ["c", -2], ["b", 254], ["s", -300], ["w", 65000], ["i", -70000], ["l", 9000000000], ["f", 1.5], ["d", -0.25]
];
foreach (row in formats) {
  local t = blob();
  t.writen(row[1], row[0][0]);
  t.seek(0);
  local back = t.readn(row[0][0]);
  print(row[0] + ": " + t.len() + " bytes, " + back + " " + typeof back + "\n");
}
// Writing keeps the low bytes; reading reinterprets them.
local t = blob();
t.writen(511, 'b'); t.writen(-1, 'w'); t.writen(0x12345678, 'i');
print(bytes(t) + "\n");
t.seek(0);
print(t.readn('c') + " " + t.readn('s') + " " + t.readn('i') + "\n");

// Seeking from each origin; a seek outside the blob fails and leaves the pointer.
local s = blob(10);
print(s.seek(4) + " " + s.tell() + "\n");
print(s.seek(2, 'c') + " " + s.tell() + "\n");
print(s.seek(-3, 'e') + " " + s.tell() + "\n");
print(s.seek(0, 'e') + " " + s.tell() + " " + (s.eos() == 1) + "\n");
print(s.seek(11) + " " + s.seek(-1) + " " + s.seek(1, 'e') + " " + s.tell() + "\n");

// Indexing, iteration, resize (which only ever shortens) and growth by writing past the end.
local g = blob(3);
g[0] = 1; g[1] = 0x1FF; g[2] = -1;
print(bytes(g) + " " + g[1] + "\n");
g.resize(5);
print(g.len() + " " + bytes(g) + "\n");
g.seek(4); g.writen(0x0A0B, 'w');
print(g.len() + " " + bytes(g) + " " + g.tell() + "\n");
g.seek(5); g.resize(2);
print(g.len() + " " + g.tell() + " " + bytes(g) + "\n");

// readblob / writeblob, including a short read at the end.
local src = blob();
foreach (v in [10, 20, 30, 40, 50]) src.writen(v, 'b');
src.seek(1);
local part = src.readblob(3);
print(typeof part + " " + bytes(part) + " " + src.tell() + "\n");
local rest = src.readblob(100);
print(bytes(rest) + " " + (src.eos() == 1) + "\n");
local dst = blob();
dst.writen(1, 'b');
dst.writeblob(part);
print(bytes(dst) + "\n");

// Byte swapping over the whole blob; an odd tail stays as it is.
local w = blob();
foreach (v in [1, 2, 3, 4, 5, 6, 7]) w.writen(v, 'b');
w.swap2(); print(bytes(w) + "\n");
w.swap2(); w.swap4(); print(bytes(w) + "\n");

// clone copies the bytes; the copies are independent.
local c1 = blob(2); c1[0] = 7;
local c2 = clone c1; c2[0] = 8;
print(c1[0] + " " + c2[0] + " " + c2.len() + " " + typeof c2 + "\n");
print((c1 instanceof blob) + " " + (c1.flush() == 1) + "\n");

// The global helpers.
local cases = [
  ["castf2i(1.0)", @() castf2i(1.0)], ["castf2i(-2.5)", @() castf2i(-2.5)],
  ["casti2f(1065353216)", @() casti2f(1065353216)], ["casti2f(castf2i(3.75))", @() casti2f(castf2i(3.75))],
  ["swap2(0x1234)", @() format("0x%x", swap2(0x1234))], ["swap2(0x80)", @() swap2(0x80)],
  ["swap4(0x12345678)", @() format("0x%x", swap4(0x12345678))], ["swap4(0x80)", @() swap4(0x80)],
  ["swapfloat(swapfloat(2.5))", @() swapfloat(swapfloat(2.5))],
  ["castf2i(swapfloat(1.0))", @() castf2i(swapfloat(1.0))]
];
foreach (row in cases) check(row[0], row[1]);

// Bad input raises script errors.
local e = blob(2);
local errors = [
  ["blob(-1)", @() blob(-1)],
  ["blob(\"x\")", @() blob("x")],
  ["readn past end", function() { e.seek(0); return e.readn('i'); }],
  ["readn at end", function() { e.seek(0, 'e'); return e.readn('b'); }],
  ["readblob at end", function() { e.seek(0, 'e'); return e.readblob(1); }],
  ["readblob(-1)", @() e.readblob(-1)],
  ["readn('q')", @() e.readn('q')],
  ["writen(1, 'q')", @() e.writen(1, 'q')],
  ["writen(\"1\", 'b')", @() e.writen("1", 'b')],
  ["writeblob(3)", @() e.writeblob(3)],
  ["writeblob(file)", @() e.writeblob(stdout)],
  ["seek(0, 'x')", @() e.seek(0, 'x')],
  ["e[2]", @() e[2]],
  ["e[-1] = 1", function() { e[-1] = 1; }],
  ["resize(-1)", @() e.resize(-1)],
  ["blob(1 << 40)", @() blob(1 << 40)],
  ["resize(1 << 40)", @() e.resize(1 << 40)],
  ["readn()", @() e.readn()],
  ["tell(1)", @() e.tell(1)],
  ["swap2()", @() swap2()],
  ["castf2i(\"1\")", @() castf2i("1")],
  ["blob.readn(\"x\") on a table", @() blob.readn.call({}, 'b')]
];
foreach (row in errors) check(row[0], row[1]);

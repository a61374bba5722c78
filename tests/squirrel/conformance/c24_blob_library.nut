// The blob library: byte swapping is unsigned, resize never lengthens a blob, reads and
// writes at the edges, and member lookups that are not byte indexes.
print(swap2(0x1234) + " " + swap2(0x80) + " " + swap2(-1) + " " + swap2(0x18000) + " " + swap4(0x80) + " " +
      swap4(0x12345678) + " " + swap4(-2) + " " + swap4(0x1ffffffff) + "\n");
print(casti2f(0x3fc00000) + " " + swapfloat(1.5) + "\n");
local b = blob(4);
b[0] = 0xff; b[1] = 0xfe; b[2] = 0x80; b[3] = 0x81;
print(typeof b.swap2() + " " + b[0] + " " + b[1] + " " + b[2] + " " + b[3] + "\n");
b.seek(0);
print(b.readn('s') + " " + typeof b.swap4() + " ");
b.seek(0);
print(b.readn('i') + "\n");
b = blob(3);
print(typeof b.resize(5) + " " + b.len() + " " + b.writeblob(blob(2)) + " " + b.writen(1, 'b') + " " + b.len() + "\n");
foreach (k in ["foo", "x", 1.5, null, true]) { try { print(b[k] + "\n"); } catch (e) print(e + "\n"); }
foreach (k in ["foo", 1.5, 10, -1]) { try { b[k] = 1; print("set\n"); } catch (e) print(e + "\n"); }
try { b[0] = "x"; } catch (e) print(e + "\n");
b[0] = 300; b[1] = -1;
print(b[0] + " " + b[1] + " " + b.len() + " " + b.tell() + " " + b.eos() + " " + typeof b.tostring() + "\n");
b.seek(0);
try { print(b.readblob(100).len() + "\n"); } catch (e) print(e + "\n");
try { print(b.readblob(1).len() + "\n"); } catch (e) print(e + "\n");
try { b.readn('i'); } catch (e) print(e + "\n");
try { blob(-1); } catch (e) print(e + "\n");
try { b.seek(1, 'x'); } catch (e) print(e + "\n");
print(b.seek(2, 'e') + " " + b.tell() + " " + b.seek(-1, 'c') + " " + b.tell() + "\n");
local r = blob(2); r.resize(6); print(r.len() + " ");
r = blob(); r.resize(5); print(r.len() + " " + r.tell() + " ");
r = blob(4); r.seek(4); r.resize(2); print(r.len() + " " + r.tell() + " ");
r = blob(2); r[1] = 7; r.resize(6); r.seek(0, 'e'); r.writen(9, 'b'); print(r.len() + " " + r[1] + " " + r[2] + "\n");
local c = clone b; print(c.len() + " " + (c instanceof blob) + " " + typeof c + "\n");
try { b.readn('z'); } catch (e) print(e + "\n");
try { b.writen(1, 'z'); } catch (e) print(e + "\n");

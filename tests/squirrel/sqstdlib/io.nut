// The file class, the standard streams, and loading, running and saving scripts.
function check(label, f) {
  try { print(label + " -> " + f() + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}
function writeText(path, text) {
  local f = file(path, "wb");
  foreach (c in text) f.writen(c, 'b');
  f.close();
}
function readText(path) {
  local f = file(path, "rb");
  local s = "";
  while (!f.eos()) {
    local part = f.readblob(4);
    foreach (c in part) s += c.tochar();
  }
  f.close();
  return s;
}
local dir = "sqstd_io_test_";

// Writing, seeking and reading back one file.
local f = file(dir + "data.bin", "wb+");
print(typeof f + " " + (f instanceof file) + " " + f.len() + "\n");
f.writen(0x01020304, 'i'); f.writen(2.5, 'f'); f.writen(-7, 's');
print(f.len() + " " + f.tell() + " " + (f.flush() == 1) + "\n");
f.seek(0);
print(f.readn('i') + " " + f.readn('f') + " " + f.readn('s') + " " + f.tell() + "\n");
f.seek(-2, 'e'); print(f.readn('w') + "\n");
f.seek(1); f.seek(2, 'c'); print(f.tell() + "\n");
f.seek(0); f.writen(0xFF, 'b'); print(f.readn('b') + " " + f.tell() + "\n");
local b = blob(); b.writen(0x41, 'b'); b.writen(0x42, 'b');
f.seek(0, 'e'); f.writeblob(b); f.seek(-2, 'e');
local back = f.readblob(10);
print(back.len() + " " + back[0] + " " + back[1] + " " + (f.eos() == 1) + "\n");
check("read past end", @() f.readn('i'));
check("readblob at end", @() f.readblob(1));
print("eos at the end: " + (f.eos() == 1) + "\n");
f.seek(-1, 'e'); print("eos before the end: " + (f.eos() == 1) + "\n");
f.close();
f.close();
check("use after close", @() f.tell());
check("readn after close", @() f.readn('b'));

// Text written by one file is read by another; append mode adds to the end.
writeText(dir + "text.txt", "hello");
local a = file(dir + "text.txt", "ab"); a.writen('!', 'b'); a.close();
print(readText(dir + "text.txt") + "\n");

// Opening failures and wrong arguments.
check("missing file", @() file(dir + "does_not_exist.txt", "rb"));
check("bad mode", @() file(dir + "text.txt", "q"));
check("file(1, \"r\")", @() file(1, "r"));
check("file(\"x\")", @() file("x"));

// Scripts run from files: the result, the "this" they run with and their globals.
writeText(dir + "script.nut", "ioValue <- 40; return ioValue + 2;");
print(dofile(dir + "script.nut") + " " + ::ioValue + "\n");
local loaded = loadfile(dir + "script.nut");
print(typeof loaded + " " + loaded() + "\n");
writeText(dir + "this.nut", "return this.tag;");
local holder = { tag = "holder", run = function(p) { return dofile(p); } };
print(holder.run(dir + "this.nut") + "\n");
writeText(dir + "bom.nut", "\xEF\xBB\xBFreturn \"after the mark\";");
print(dofile(dir + "bom.nut") + "\n");
writeText(dir + "empty.nut", "");
print(dofile(dir + "empty.nut") + "\n");
writeText(dir + "throws.nut", "throw \"raised inside\";");
check("dofile of a throwing script", @() dofile(dir + "throws.nut"));
writeText(dir + "bad.nut", "local x = ;");
check("loadfile of a bad script", @() loadfile(dir + "bad.nut"));
check("loadfile of a bad script, reported", @() loadfile(dir + "bad.nut", true));
check("dofile of a bad script", @() dofile(dir + "bad.nut"));
check("missing script", @() loadfile(dir + "nothing.nut"));
check("dofile(1)", @() dofile(1));
check("loadfile(\"a\", 1)", @() loadfile("a", 1));

// Saving a closure: wrong arguments and an unwritable path.
check("writeclosuretofile(path, 1)", @() writeclosuretofile(dir + "x.cnut", 1));
check("writeclosuretofile into a missing folder", @() writeclosuretofile(dir + "no/such/dir.cnut", @() 1));

// The standard streams are files that scripts do not own.
print(typeof stdout + " " + typeof stdin + " " + typeof stderr + " " + (stdout instanceof file) + "\n");
local greeting = blob();
foreach (c in "to stdout\n") greeting.writen(c, 'b');
stdout.writeblob(greeting);
stdout.flush();
stdout.close();
stdout.writeblob(greeting);
stdout.flush();

foreach (name in ["data.bin", "text.txt", "script.nut", "this.nut", "bom.nut", "empty.nut", "throws.nut", "bad.nut"])
  remove(dir + name);
print("done\n");

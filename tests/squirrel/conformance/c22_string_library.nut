// The string library: printf, escape, startswith, endswith, format's conversions and limits,
// and how find, strip and split treat a zero byte inside a text.
local function show(f) {
  try { local r = f(); print((r == null ? "null" : r.tostring()) + "\n"); } catch (e) { print("error: " + e + "\n"); }
}
print(printf("%s=%d;", "n", 5) + "\n");
show(@() printf());
show(@() printf(1));
local all = "";
for (local i = 1; i < 256; i++) all += i.tochar();
print(escape(all) + "\n");
print(escape("") + "|" + escape("plain") + "|" + escape("a\x00b") + "|" + escape("tab\there") + "\n");
show(@() escape(1));
foreach (pair in [["abc", "ab"], ["abc", "b"], ["", ""], ["a", ""], ["ab", "abc"], ["abc", "abc"]])
  print(startswith(pair[0], pair[1]) + " " + endswith(pair[0], pair[1]) + " ");
print("\n");
show(@() startswith("a"));
show(@() endswith("a", 1));
// format: which argument types each conversion takes (bools count as integers).
foreach (f in ["%d", "%f", "%s", "%x", "%5d|", "%-5d|", "%.3d", "%+d"]) {
  foreach (a in [true, false, 3.7, -2, "s", null]) { try { print(format(f, a) + " "); } catch (e) print("[" + e + "] "); }
  print("\n");
}
// Flags, width and precision: at most 20 characters together, two digits each for width and precision.
foreach (f in ["%#-+ 0d|", "%------d|", "%------------------d|", "%-----------------------5d|", "%00000000000000000005d|",
               "%-----5.2f|", "%99d|", "%100d|", "%.99f|", "%.100f|", "%e", "%g", "%G", "%E", "%o", "%X", "%u", "%i",
               "%lld", "%hd", "%p", "%*d", "%z", "%5"])
  try { local r = format(f, 42); print((r.len() > 30 ? r.len() + " chars" : r) + " "); } catch (e) print("[" + e + "] ");
print("\n");
foreach (f in ["%", "abc%", "%s %s", "%%", "100%%"]) { try { print(format(f, "a") + " "); } catch (e) print("[" + e + "] "); }
try { print(format("%") + "\n"); } catch (e) print("[" + e + "]\n");
print(format("%s|%5s|%-5s|%.1s|", "x\x00y", "ab", "ab", "xyz") + "\n");
// find reads both texts up to a zero byte; the start must lie inside the text.
print("abc".find("b\x00z") + " " + "a\x00bc".find("bc") + " " + "ab".find("", 2) + " " + "ab".find("", 1) + " " +
      "".find("") + " " + "abc".find("", -1) + " " + "abc".find("bc", 1) + " " + "ab\x00".find("\x00") + "\n");
// strip, lstrip, rstrip and split around zero bytes.
foreach (s in [lstrip("  ab\x00cd  "), rstrip("  ab\x00cd  "), strip("  ab\x00cd  "), lstrip("\x00  a"), rstrip("  \x00"),
               strip(" \x00 "), strip("\x00"), strip(" \t\n x \r\n")])
  print(s.len() + ":" + escape(s) + " ");
print("\n");
foreach (args in [["ab,c\x00d,e", ","], ["ab,cd,e", ",\x00d"], ["ab,cd,e", "\x00,"], ["", ","], ["a,,b,", ","]]) {
  foreach (s in split(args[0], args[1])) print(escape(s) + "|");
  print("\n");
}

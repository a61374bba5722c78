// A new slot read as a value, through tables, classes and _newslot; the names, parameter
// checks and self checks of the stream and regexp natives.
local t = {};
print((t.a <- 1) + "\n");
local x = t.b <- t.c <- 7;
print(x + " " + t.b + " " + t.c + "\n");
print(((::g <- 5) + 1) + "\n");
class C {}
print((C.z <- 3) + "\n");
local k = "q";
print((t[k] <- 9) + " " + t.q + "\n");
print([t.u <- 2, t.v <- 3].len() + "\n");
class NS { function _newslot(k, v) { print("_newslot " + k + "\n"); return "ignored"; } }
print((NS().a <- 4) + "\n");
local d = {}.setdelegate({ _newslot = function(k, v) { print("delegate _newslot " + k + "\n"); } });
print((d.n <- 6) + "\n");

local function names(tag, cls) {
  local ks = [];
  foreach (k, v in cls) if (typeof v == "function") ks.append(k);
  ks.sort();
  foreach (k in ks) {
    local i = cls[k].getinfos();
    local tc = i.typecheck;
    print(tag + "." + k + ": " + i.name + " " + i.paramscheck + " [" + (tc.len() ? tc.reduce(@(a, b) a + "," + b) : "") + "]\n");
  }
}
names("blob", blob);
names("file", file);
names("regexp", regexp);
local b = blob(2);
b.writeblob(blob(1), "extra");
print(b.len() + "\n");

foreach (self in [{}, 1, null, regexp("b"), blob(1), "s"]) {
  try { regexp.constructor.call(self, "a"); print("constructed\n"); } catch (e) print(e + "\n");
}
class R extends regexp { function _typeof() { return "R"; } }
local rr = R("a+");
print(typeof rr + " " + rr.match("aa") + "\n");

// Built-in functions and default delegates not covered elsewhere.
function where() { local x = 5; local info = getstackinfos(1); print(info.func + " " + info.line + " " + info.locals.x + " "); print(getstackinfos(0).func + " " + (getstackinfos(50) == null) + "\n"); }
where();
print([10, 20].map(@(v, i) v + i)[1] + " " + [1, 2].map(@(v, i, a) a.len())[0] + " " + (_versionnumber_ > 0) + "\n");
local filled = array(3, "x"); print(filled.len() + filled[2] + " " + type(filled) + "\n");
try { assert(1 == 2, "custom message"); } catch (e) { print(e + "\n"); }
try { assert(false); } catch (e) { print(e + "\n"); }
local f = compilestring("return callee();", "named"); print((f() == f) + " " + f.getinfos().src + "\n");
print("ff".tointeger(16) + " " + "12abc".tointeger() + " " + "3.5".tofloat() + " " + (1).tochar() .len() + " " + true.tointeger() + "\n");
local t = { b = 2, a = 1 }; local ks = t.keys(); ks.sort(); local vs = t.values(); vs.sort();
print(ks[0] + ks[1] + " " + vs[0] + vs[1] + " " + t.filter(@(k, v) v > 1).len() + "\n");
class K { v = 1; }
K.newmember("w", 2); K.rawnewmember("s", 3, null, true);
local k = K(); print(k.w + " " + K.s + " " + (k.getclass() == K) + " " + K.rawin("w") + " " + k.rawget("v") + "\n");
k.rawset("v", 9); print(k.v + " " + K.instance().v + "\n");
local env = { n = 4 }; local g = function() { return n; }.bindenv(env); print(g() + " " + typeof g.getroot() + "\n");
local oldroot = setroottable({ print = print, marker = "new root" });
print(::marker + "\n");
setroottable(oldroot);
print(("marker" in getroottable()) + "\n");
local a = [3, 1, 2]; a.insert(1, 7); print(a.top() + " " + a.slice(1).len() + " " + (a.reverse(), a[0]) + "\n");
print([1, 2, 3].reduce(@(p, c) p + c, 10) + " " + [].reduce(@(p, c) p + c) + "\n");
print(typeof (class {}).instance() + " " + (1.5).tointeger() + " " + (2).tofloat() / 4 + "\n");
local t = { n = 5 };
function rf(a) { return n + a; }
print(rawcall(rf, t, 2) + "\n");
local c = {}.setdelegate({ _call = function(s) { return 1; } });
try { rawcall(c, t); } catch (e) { print(e + "\n"); }
print(c() + "\n");

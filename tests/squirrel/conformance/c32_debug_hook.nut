// The debug hook hears calls and returns, with the line a function starts on; line events come
// only from code compiled with debug information, which the shell gives only with -d.
local events = [];
function hook(type, src, line, func) { events.push(type.tochar() + ":" + line + ":" + func); }
function work(x) { local y = x + 1; return y * 2; }
setdebughook(hook);
work(1);
setdebughook(null);
foreach (e in events) print(e + " ");
print("\n");
local src = "local a = 1;\nlocal b = a + 1;\nreturn b;";
local f = compilestring(src, "snippet");
events.clear();
setdebughook(hook); f(); setdebughook(null);
foreach (e in events) print(e + " ");
print("\n");

// Built-in append, push and len called every way a script can reach them.
local a = [1, 2];
print(a.append(3).len() + " " + a.push(4).push(5).len() + "\n");
local t = { x = 1, y = 2 };
print(t.len() + " " + "four".len() + " " + [].len() + "\n");
local len = [].len;
try { print(len() + "\n"); } catch (e) print("len(): " + e + "\n");
try { print(len.call("abc") + "\n"); } catch (e) print("len.call: " + e + "\n");
local push = a.push;
try { push(9); } catch (e) print("push(9): " + e + "\n");
try { print(push.call(a, 9).len() + "\n"); } catch (e) print("push.call: " + e + "\n");
try { a.push(); } catch (e) print("push(): " + e + "\n");
try { a.push(1, 2); } catch (e) print("push(1, 2): " + e + "\n");
local b = [];
local bound = b.append.bindenv({});
try { bound(7); } catch (e) print("bound: " + e + "\n");
b.append(7); b.append(8);
print(b.len() + " " + b[1] + "\n");
local tlen = {}.len;
try { print(tlen.call([1, 2, 3]) + "\n"); } catch (e) print("tlen.call: " + e + "\n");
a.append(a);
print((a[a.len() - 1] == a) + " " + a.len() + "\n");
class Sized { function len() { return 42; } }
print(Sized().len() + "\n");
local d = { len = @() 7 };
print(d.len() + "\n");
local s = "x";
for (local i = 0; i < 3; i++) s += s.len();
print(s + "\n");

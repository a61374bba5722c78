// Strings built piece by piece are values: another holder keeps the text it had, and a text
// built twice is one string (equal, and the same table key).
local s = "";
for (local i = 0; i < 300; i++) s += "ab" + i;
print(s.len() + " " + s.slice(0, 12) + " " + s.slice(-6) + "\n");
local held = s;
s += "!";
print(held.len() + " " + s.len() + " " + (held + "!" == s) + " " + held.slice(-3) + "\n");
s += 7; s += 2.5; s += null; s += true; s += 'c';
print(s.slice(-16) + "\n");
local a = "", b = "";
for (local i = 0; i < 400; i++) a += "xy";
for (local i = 0; i < 400; i++) b += "xy";
local t = {};
t[a] <- "first";
print((a == b) + " " + t[b] + " " + b.len() + "\n");
b += "z";
print(a.len() + " " + b.len() + " " + (b in t) + " " + ((a + "z") in t) + "\n");
t[a + "z"] <- "second";
print(t[b] + "\n");
function grow(n) { local r = ""; for (local i = 0; i < n; i++) r += i % 10; return r; }
local g = grow(1000);
print(g.len() + " " + (g == grow(1000)) + " " + g.slice(995) + "\n");

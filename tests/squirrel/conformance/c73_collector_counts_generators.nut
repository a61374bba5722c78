// What collectgarbage() counts for cycles through a generator. A generator keeps its function
// until it goes itself, so a function made for it alone is counted beside it.
function named(x) { yield x; }
local t = {}; t.g <- named(t); resume t.g; t = null;
print("named function " + collectgarbage() + "\n");
t = {}; t.g <- (function(x) { yield x; })(t); t = null;
print("own function, not started " + collectgarbage() + "\n");
t = {}; t.g <- (function(x) { yield x; })(t); resume t.g; t = null;
print("own function, started " + collectgarbage() + "\n");
t = {}; t.g <- (function(x) { try { yield x; } catch (e) {} })(t); resume t.g; t = null;
print("yield inside try " + collectgarbage() + "\n");
t = {}; t.g <- (function(x) { foreach (v in [1, 2]) yield x; })(t); resume t.g; t = null;
print("yield inside foreach " + collectgarbage() + "\n");
t = {}; t.g <- (function() { yield 1; })(); t.self <- t; t = null;
print("generator off a table's own cycle " + collectgarbage() + "\n");
local keep = function(x) { yield x; };
local u = {}; u.me <- u;
t = {}; t.self <- t; t.g <- keep(u); u = null; t = null;
print("two cycles joined by a generator " + collectgarbage() + "\n");
t = {}; t.g <- (function() { yield t; })(); t = null;
print("through a captured variable " + collectgarbage() + "\n");
local a = []; a.push((function(x) { yield x; })(a)); a = null;
print("array " + collectgarbage() + "\n");

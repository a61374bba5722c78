// collectgarbage() over many cycles at once: tables, arrays, generators that hold the table
// that holds them (started or not) or themselves through a captured variable, and suspended
// threads holding what they were called with, linked to each other at random. Each round is
// made in a call of its own, so nothing of it is left in the caller's slots.
function makeRound(round) {
  local objs = [];
  for (local i = 0; i < 30; i++) {
    local k = (i * 7 + round) % 5;
    if (k == 0) objs.push({});
    else if (k == 1) objs.push([]);
    else if (k == 2) {
      local t = {};
      t.g <- (function(x) { yield x; yield x; })(t);
      if (i % 2) resume t.g;
      objs.push(t);
    } else if (k == 3) {
      local h = null;
      h = (function() { yield h; })();
      objs.push(h);
    } else objs.push(newthread(function(x) { ::suspend(x); }));
  }
  for (local i = 0; i < objs.len(); i++) {
    local o = objs[i], p = objs[(i * 13 + round) % objs.len()];
    if (typeof o == "table") o["p" + i] <- p;
    else if (typeof o == "array") o.push(p);
    else if (typeof o == "thread" && o.getstatus() == "idle") o.call(p);
  }
}
local counts = [];
for (local round = 0; round < 40; round++) {
  makeRound(round);
  counts.push(collectgarbage());
}
local line = "";
foreach (i, n in counts) line += n + (i % 10 == 9 ? "\n" : " ");
print(line);

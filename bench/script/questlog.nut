// A quest log saved to text and read back: entries with states, timestamps, notes and
// counters are written as lines of escaped fields, parsed again with split and the string
// library, checked against the original, and the log grows and is saved again, as a game
// saves its journal with the player's profile.
local seed = 3
function rnd(n) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n }

local states = ["hidden", "active", "done", "failed"]
local words = ["lantern", "key", "cellar", "boat", "rope", "map", "ghost", "tide", "bell", "letter", "cave", "well"]

// The saved fields escape '|' and '\' as \x7c and \x5c.
function unescapeText(s) {
  local out = "", i = 0, n = s.len()
  while (i < n) {
    local c = s[i]
    if (c == '\\' && i + 3 < n && s[i + 1] == 'x') {
      out += s.slice(i + 2, i + 4) == "7c" ? "|" : "\\"
      i += 4
    } else {
      out += s.slice(i, i + 1)
      i++
    }
  }
  return out
}

function escapeField(s) {
  local out = ""
  foreach (c in s) {
    if (c == '|') out += "\\x7c"
    else if (c == '\\') out += "\\x5c"
    else out += format("%c", c)
  }
  return out
}

class Entry {
  id = 0; title = null; state = null; step = 0; when = 0; notes = null; counts = null
  constructor(i, t, s, st, w) { id = i; title = t; state = s; step = st; when = w; notes = []; counts = {} }
  function save() {
    local parts = [id.tostring(), escapeField(title), state, step.tostring(), when.tostring(), notes.len().tostring()]
    foreach (n in notes) parts.push(escapeField(n))
    local keys = []
    foreach (k, v in counts) keys.push(k)
    keys.sort()
    foreach (k in keys) parts.push(k + "=" + counts[k])
    return parts.reduce(@(a, b) a + "|" + b)
  }
}

function load(line) {
  local f = split(line, "|")
  local e = Entry(f[0].tointeger(), unescapeText(f[1]), f[2], f[3].tointeger(), f[4].tointeger())
  local nn = f[5].tointeger()
  for (local i = 0; i < nn; i++) e.notes.push(unescapeText(f[6 + i]))
  for (local i = 6 + nn; i < f.len(); i++) {
    local kv = split(f[i], "=")
    e.counts[kv[0]] <- kv[1].tointeger()
  }
  return e
}

function title() {
  local t = "The " + words[rnd(words.len())]
  if (rnd(3) == 0) t += " and the " + words[rnd(words.len())]
  if (rnd(5) == 0) t += " | part " + (rnd(4) + 1)
  return t
}

function same(a, b) {
  if (a.id != b.id || a.title != b.title || a.state != b.state || a.step != b.step || a.when != b.when) return false
  if (a.notes.len() != b.notes.len()) return false
  foreach (i, n in a.notes) if (n != b.notes[i]) return false
  foreach (k, v in a.counts) if (!(k in b.counts) || b.counts[k] != v) return false
  return a.counts.len() == b.counts.len()
}


local t0 = clock()
local log = []
local mismatches = 0, bytes = 0, saves = 0
for (local day = 0; day < 120; day++) {
  for (local k = 0; k < 3; k++) {
    local e = Entry(log.len(), title(), states[rnd(2)], 0, day * 1440 + rnd(1440))
    log.push(e)
  }
  foreach (e in log) {
    if (e.state != "active") continue
    if (rnd(4) == 0) { e.step++; e.notes.push(format("day %d: found the %s near the %s", day, words[rnd(words.len())], words[rnd(words.len())])) }
    local w = words[rnd(words.len())]
    if (w in e.counts) e.counts[w]++
    else e.counts[w] <- 1
    if (e.step >= 4) e.state = states[2 + rnd(2)]
  }
  if (day % 4 == 0) {
    local text = log.map(@(e) e.save()).reduce(@(a, b) a + "\n" + b)
    bytes += text.len()
    saves++
    local back = split(text, "\n").map(load)
    foreach (i, e in back) if (!same(e, log[i])) mismatches++
  }
}
print("questlog " + (clock() - t0) + " s (" + log.len() + " " + saves + " " + bytes + " " + mismatches + ")\n")

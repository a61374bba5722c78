// Game state in tables and classes: a player's inventory of stacked items, crafting recipes,
// quests with goals that watch the inventory, and a shop; many turns of picking up, crafting,
// selling and checking quests, as an adventure game's scripts do between scenes.
class Item {
  id = null; name = null; weight = 0; price = 0; stack = 1; tags = null
  constructor(i, n, w, p, s, t) { id = i; name = n; weight = w; price = p; stack = s; tags = t }
  function isA(tag) { return tags.find(tag) != null }
}

class Slot {
  item = null; count = 0
  constructor(it, n) { item = it; count = n }
  function room() { return item.stack - count }
}

class Inventory {
  slots = null; capacity = 0; gold = 0
  constructor(cap) { slots = []; capacity = cap }
  function count(id) {
    local n = 0
    foreach (s in slots) if (s.item.id == id) n += s.count
    return n
  }
  function weight() {
    local w = 0
    foreach (s in slots) w += s.item.weight * s.count
    return w
  }
  function add(item, n) {
    foreach (s in slots) {
      if (n == 0) break
      if (s.item == item && s.room() > 0) {
        local put = s.room() < n ? s.room() : n
        s.count += put
        n -= put
      }
    }
    while (n > 0 && slots.len() < capacity) {
      local put = item.stack < n ? item.stack : n
      slots.push(Slot(item, put))
      n -= put
    }
    return n  // what did not fit
  }
  function remove(id, n) {
    if (count(id) < n) return false
    for (local i = slots.len() - 1; i >= 0 && n > 0; i--) {
      local s = slots[i]
      if (s.item.id != id) continue
      local take = s.count < n ? s.count : n
      s.count -= take
      n -= take
      if (s.count == 0) slots.remove(i)
    }
    return true
  }
  function byTag(tag) { return slots.filter(@(i, s) s.item.isA(tag)) }
  function sortByValue() { slots.sort(@(a, b) (b.item.price * b.count) <=> (a.item.price * a.count)) }
}

local catalog = {}
local defs = [
  ["herb", "Healing herb", 1, 3, 20, ["plant", "ingredient"]],
  ["flask", "Empty flask", 2, 5, 10, ["glass"]],
  ["potion", "Healing potion", 3, 25, 5, ["drink", "healing"]],
  ["ore", "Iron ore", 8, 4, 10, ["metal", "ingredient"]],
  ["coal", "Coal", 4, 2, 20, ["fuel", "ingredient"]],
  ["ingot", "Iron ingot", 6, 15, 10, ["metal"]],
  ["sword", "Short sword", 12, 60, 1, ["weapon", "metal"]],
  ["key", "Rusty key", 1, 0, 1, ["quest"]],
  ["gem", "Blue gem", 1, 80, 5, ["valuable"]],
  ["bread", "Bread", 2, 2, 10, ["food"]],
]
foreach (d in defs) catalog[d[0]] <- Item(d[0], d[1], d[2], d[3], d[4], d[5])

local recipes = [
  { out = "potion", n = 1, needs = { herb = 3, flask = 1 } },
  { out = "ingot", n = 1, needs = { ore = 2, coal = 1 } },
  { out = "sword", n = 1, needs = { ingot = 3 } },
]

function craft(inv, r) {
  foreach (id, n in r.needs) if (inv.count(id) < n) return false
  foreach (id, n in r.needs) inv.remove(id, n)
  return inv.add(catalog[r.out], r.n) == 0
}

class Quest {
  name = null; goals = null; done = false; reward = 0
  constructor(n, g, r) { name = n; goals = g; reward = r }
  function progress(inv) {
    local have = 0, need = 0
    foreach (id, n in goals) {
      local c = inv.count(id)
      have += c < n ? c : n
      need += n
    }
    return need == 0 ? 1.0 : have.tofloat() / need
  }
  function check(inv) {
    if (done || progress(inv) < 1.0) return false
    foreach (id, n in goals) inv.remove(id, n)
    inv.gold += reward
    done = true
    return true
  }
}

local t0 = clock()
local seed = 12345
function rnd(n) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n }

local finished = 0, crafted = 0, sold = 0, lost = 0, checks = 0.0
local ids = ["herb", "flask", "ore", "coal", "bread", "gem", "herb", "ore"]
for (local game = 0; game < 60; game++) {
  local inv = Inventory(24)
  local quests = [
    Quest("The healer's request", { potion = 3 }, 50),
    Quest("A blade for the guard", { sword = 1 }, 120),
    Quest("Gems for the jeweller", { gem = 4, ingot = 2 }, 300),
    Quest("Supplies", { bread = 6, herb = 5 }, 30),
  ]
  for (local turn = 0; turn < 400; turn++) {
    local id = ids[rnd(ids.len())]
    lost += inv.add(catalog[id], 1 + rnd(3))
    foreach (r in recipes) if (rnd(4) == 0 && craft(inv, r)) crafted++
    foreach (q in quests) {
      checks += q.progress(inv)
      if (q.check(inv)) finished++
    }
    if (inv.weight() > 150) {
      inv.sortByValue()
      local last = inv.slots.top()
      inv.gold += last.item.price * last.count
      sold += last.count
      inv.slots.pop()
    }
    if (turn % 50 == 0) {
      local metal = inv.byTag("metal")
      foreach (s in metal) checks += s.count
    }
  }
  foreach (s in inv.slots) sold += s.count
}
print("inventory " + (clock() - t0) + " s (" + finished + " " + crafted + " " + sold + " " + lost + " " + (checks * 100).tointeger() + ")\n")

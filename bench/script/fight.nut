// A turn-based fight: every fighter's behaviour is a script thread that suspends with the
// action it chooses and is woken with what happened; a referee runs the rounds, applies
// damage, status effects and cooldowns, and logs each turn.
class Fighter {
  name = null; hp = 0; maxhp = 0; atk = 0; def = 0; speed = 0; team = 0
  effects = null; cooldowns = null; brain = null; alive = true
  constructor(n, t, h, a, d, s) {
    name = n; team = t; hp = h; maxhp = h; atk = a; def = d; speed = s
    effects = {}; cooldowns = { heavy = 0, heal = 0, guard = 0 }
  }
  function hurt(n) {
    if (n < 0) n = 0
    hp -= n
    if (hp <= 0) { hp = 0; alive = false }
    return n
  }
  function heal(n) { hp = hp + n > maxhp ? maxhp : hp + n }
  function tick() {
    foreach (k, v in cooldowns) if (v > 0) cooldowns[k] = v - 1
    local gone = []
    foreach (k, e in effects) {
      if (k == "poison") hurt(e.power)
      if (--e.turns <= 0) gone.push(k)
    }
    foreach (k in gone) delete effects[k]
  }
}

local seed = 42
function rnd(n) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n }

// A fighter's mind: gets the view of the field, yields an action, gets the outcome back.
function warrior(me) {
  local outcome = null
  while (true) {
    local view = suspend(outcome)
    local foes = view.foes
    if (foes.len() == 0) { outcome = suspend({ kind = "wait" }); continue }
    local target = foes[0]
    foreach (f in foes) if (f.hp < target.hp) target = f
    if (me.cooldowns.heavy == 0 && target.hp > 20) outcome = { kind = "heavy", target = target }
    else if (me.hp < me.maxhp / 3 && me.cooldowns.guard == 0) outcome = { kind = "guard" }
    else outcome = { kind = "hit", target = target }
  }
}

function healer(me) {
  local outcome = null
  while (true) {
    local view = suspend(outcome)
    local weakest = null
    foreach (f in view.friends) if (f.alive && (weakest == null || f.hp * 100 / f.maxhp < weakest.hp * 100 / weakest.maxhp)) weakest = f
    if (weakest != null && weakest.hp < weakest.maxhp / 2 && me.cooldowns.heal == 0) outcome = { kind = "heal", target = weakest }
    else if (view.foes.len() > 0 && rnd(3) == 0) outcome = { kind = "poison", target = view.foes[rnd(view.foes.len())] }
    else if (view.foes.len() > 0) outcome = { kind = "hit", target = view.foes[0] }
    else outcome = { kind = "wait" }
  }
}

function makeThread(f, me) {
  local th = newthread(f)
  th.call(me)  // runs to its first suspend
  return th
}

function damage(a, d, mul) {
  local dmg = a.atk * mul - d.def
  if (d.effects.rawin("guard")) dmg /= 2
  return dmg + rnd(5)
}

local log = []
function fight(round) {
  local fighters = [
    Fighter("Knight", 0, 120, 14, 6, 5), Fighter("Cleric", 0, 80, 6, 4, 7), Fighter("Archer", 0, 90, 12, 3, 9),
    Fighter("Orc", 1, 140, 15, 5, 4), Fighter("Shaman", 1, 70, 7, 3, 8), Fighter("Wolf", 1, 60, 11, 2, 11),
  ]
  local brains = []
  foreach (f in fighters) brains.push(makeThread(f.name == "Cleric" || f.name == "Shaman" ? healer : warrior, f))
  local order = fighters.map(@(f) f)
  order.sort(@(a, b) b.speed <=> a.speed)
  local turns = 0
  while (turns < 200) {
    local left = [0, 0]
    foreach (f in fighters) if (f.alive) left[f.team]++
    if (left[0] == 0 || left[1] == 0) break
    foreach (f in order) {
      if (!f.alive) continue
      f.tick()
      if (!f.alive) continue
      local view = { friends = fighters.filter(@(i, o) o.team == f.team), foes = fighters.filter(@(i, o) o.team != f.team && o.alive) }
      local brain = brains[fighters.find(f)]
      local act = brain.wakeup(view)
      local text = null
      switch (act.kind) {
        case "hit": text = f.name + " hits " + act.target.name + " for " + act.target.hurt(damage(f, act.target, 1)); break
        case "heavy": f.cooldowns.heavy = 3; text = f.name + " smashes " + act.target.name + " for " + act.target.hurt(damage(f, act.target, 2)); break
        case "guard": f.cooldowns.guard = 4; f.effects.guard <- { turns = 2, power = 0 }; text = f.name + " guards"; break
        case "heal": f.cooldowns.heal = 2; act.target.heal(25); text = f.name + " heals " + act.target.name; break
        case "poison": act.target.effects.poison <- { turns = 3, power = 4 }; text = f.name + " poisons " + act.target.name; break
        default: text = f.name + " waits"
      }
      log.push(format("%d.%d %s", round, turns, text))
      if (log.len() > 500) log.remove(0)
    }
    turns++
  }
  local won = 0
  foreach (f in fighters) if (f.alive) won = f.team
  return [won, turns]
}

local t0 = clock()
local wins = [0, 0], total = 0
for (local round = 0; round < 2000; round++) {
  local r = fight(round)
  wins[r[0]]++
  total += r[1]
}
print("fight " + (clock() - t0) + " s (" + wins[0] + " " + wins[1] + " " + total + " " + log.top().len() + ")\n")

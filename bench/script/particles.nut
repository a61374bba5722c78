// Particle updates: emitters spawn particles with random speed, angle and colour; every frame
// moves them under gravity and wind, fades and shrinks them, bounces them off the floor and
// recycles dead ones, as a scene's effects scripts do.
class Vec {
  x = 0.0; y = 0.0
  constructor(a, b) { x = a; y = b }
  function add(o) { x += o.x; y += o.y; return this }
  function scale(k) { x *= k; y *= k; return this }
  function length() { return sqrt(x * x + y * y) }
}

class Particle {
  pos = null; vel = null; life = 0.0; maxlife = 1.0; size = 1.0; color = null; alive = false
  constructor() { pos = Vec(0.0, 0.0); vel = Vec(0.0, 0.0); color = [255, 255, 255, 255] }
}

local seed = 99
function rnd() { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return (seed % 10000) / 10000.0 }

class Emitter {
  x = 0.0; y = 0.0; rate = 0.0; spread = 0.0; speed = 0.0; pool = null; acc = 0.0; tint = null
  constructor(px, py, r, s, sp, t) {
    x = px; y = py; rate = r; spread = s; speed = sp; tint = t
    pool = []
    for (local i = 0; i < 400; i++) pool.push(Particle())
  }
  function spawn() {
    foreach (p in pool) {
      if (p.alive) continue
      local a = (rnd() - 0.5) * spread - PI / 2
      local s = speed * (0.5 + rnd())
      p.pos.x = x; p.pos.y = y
      p.vel.x = cos(a) * s; p.vel.y = sin(a) * s
      p.maxlife = 1.0 + rnd() * 2.0
      p.life = p.maxlife
      p.size = 2.0 + rnd() * 3.0
      p.color[0] = tint[0]; p.color[1] = tint[1]; p.color[2] = tint[2]; p.color[3] = 255
      p.alive = true
      return true
    }
    return false
  }
  function update(dt, wind) {
    acc += rate * dt
    while (acc >= 1.0) { acc -= 1.0; spawn() }
    local live = 0
    local gravity = Vec(0.0, 98.0 * dt)
    foreach (p in pool) {
      if (!p.alive) continue
      p.life -= dt
      if (p.life <= 0) { p.alive = false; continue }
      p.vel.add(gravity)
      p.vel.x += wind * dt
      p.vel.scale(0.995)
      p.pos.x += p.vel.x * dt
      p.pos.y += p.vel.y * dt
      if (p.pos.y > 600.0) { p.pos.y = 600.0; p.vel.y = -p.vel.y * 0.4 }
      local k = p.life / p.maxlife
      p.color[3] = (255 * k).tointeger()
      p.size = 1.0 + 4.0 * k
      live++
    }
    return live
  }
  function bounds() {
    local minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9
    foreach (p in pool) {
      if (!p.alive) continue
      if (p.pos.x < minx) minx = p.pos.x
      if (p.pos.x > maxx) maxx = p.pos.x
      if (p.pos.y < miny) miny = p.pos.y
      if (p.pos.y > maxy) maxy = p.pos.y
    }
    return [minx, miny, maxx, maxy]
  }
}

local t0 = clock()
local emitters = [
  Emitter(100.0, 500.0, 120.0, 0.8, 200.0, [255, 120, 40]),
  Emitter(400.0, 550.0, 200.0, 1.6, 150.0, [80, 160, 255]),
  Emitter(700.0, 520.0, 90.0, 0.4, 260.0, [250, 250, 120]),
]
local live = 0, alpha = 0, area = 0.0
for (local frame = 0; frame < 2400; frame++) {
  local wind = sin(frame * 0.01) * 30.0
  foreach (e in emitters) live += e.update(1.0 / 60, wind)
  if (frame % 30 == 0) foreach (e in emitters) {
    local b = e.bounds()
    if (b[2] > b[0]) area += (b[2] - b[0]) * (b[3] - b[1]) / 1000.0
    foreach (p in e.pool) if (p.alive) alpha += p.color[3]
  }
}
print("particles " + (clock() - t0) + " s (" + live + " " + alpha + " " + area.tointeger() + ")\n")

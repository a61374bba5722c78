// Path finding on a grid map: A* with a binary heap of open nodes, as a game moves characters
// between points of a level; walls, costly terrain, many searches between random points.
local W = 64, H = 48
local seed = 7
function rnd(n) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n }

class Map {
  w = 0; h = 0; cost = null
  constructor(width, height) {
    w = width; h = height
    cost = array(w * h, 1)
    for (local i = 0; i < 9; i++) {
      // walls with a gap
      local x = 5 + i * 6, gap = rnd(h - 4) + 2
      for (local y = 0; y < h; y++) if (y < gap - 1 || y > gap + 1) cost[y * w + x] = 0
    }
    for (local i = 0; i < 400; i++) cost[rnd(w * h)] = 4  // mud
  }
  function passable(i) { return cost[i] != 0 }
}

class Heap {
  keys = null; vals = null
  constructor() { keys = []; vals = [] }
  function len() { return keys.len() }
  function push(k, v) {
    keys.push(k); vals.push(v)
    local i = keys.len() - 1
    while (i > 0) {
      local p = (i - 1) >> 1
      if (keys[p] <= k) break
      keys[i] = keys[p]; vals[i] = vals[p]
      i = p
    }
    keys[i] = k; vals[i] = v
  }
  function pop() {
    local top = vals[0]
    local k = keys.pop(), v = vals.pop()
    local n = keys.len()
    if (n > 0) {
      local i = 0
      while (true) {
        local c = 2 * i + 1
        if (c >= n) break
        if (c + 1 < n && keys[c + 1] < keys[c]) c++
        if (k <= keys[c]) break
        keys[i] = keys[c]; vals[i] = vals[c]
        i = c
      }
      keys[i] = k; vals[i] = v
    }
    return top
  }
}

function heuristic(map, a, b) {
  local dx = (a % map.w) - (b % map.w), dy = (a / map.w) - (b / map.w)
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)
}

function findPath(map, from, to) {
  local n = map.w * map.h
  local g = array(n, -1), came = array(n, -1), closed = array(n, false)
  local open = Heap()
  g[from] = 0
  open.push(heuristic(map, from, to), from)
  local dirs = [1, -1, map.w, -map.w]
  while (open.len() > 0) {
    local cur = open.pop()
    if (cur == to) break
    if (closed[cur]) continue
    closed[cur] = true
    local cx = cur % map.w
    foreach (d in dirs) {
      local nx = cur + d
      if (nx < 0 || nx >= n) continue
      if ((d == 1 && cx == map.w - 1) || (d == -1 && cx == 0)) continue
      if (!map.passable(nx) || closed[nx]) continue
      local ng = g[cur] + map.cost[nx]
      if (g[nx] < 0 || ng < g[nx]) {
        g[nx] = ng
        came[nx] = cur
        open.push(ng + heuristic(map, nx, to), nx)
      }
    }
  }
  if (g[to] < 0) return null
  local path = []
  for (local c = to; c != from; c = came[c]) path.push(c)
  path.reverse()
  return { steps = path, cost = g[to] }
}

local t0 = clock()
local found = 0, missing = 0, total = 0, length = 0
for (local m = 0; m < 4; m++) {
  local map = Map(W, H)
  for (local q = 0; q < 60; q++) {
    local a = rnd(W * H), b = rnd(W * H)
    if (!map.passable(a) || !map.passable(b)) { missing++; continue }
    local p = findPath(map, a, b)
    if (p == null) { missing++; continue }
    found++
    total += p.cost
    length += p.steps.len()
  }
}
print("pathfind " + (clock() - t0) + " s (" + found + " " + missing + " " + total + " " + length + ")\n")

// Script errors thrown and caught: a thrown value, a runtime error (a missing member, a call
// of null), an error thrown through calls of a few frames, and a table lookup guarded by try,
// as scripts that test for optional members and validate content do.
class Missing { function get(k) { return this[k] } }
function deep(n, v) { if (n == 0) throw v; return deep(n - 1, v) + 1 }

local t0 = clock()
local caught = 0, values = 0
local m = Missing()
local opts = { speed = 3, size = 2 }
local keys = ["speed", "colour", "size", "sound"]
for (local i = 0; i < 250000; i++) {
  try { throw i } catch (e) values += e & 1
  try { local x = null; x.field = 1 } catch (e) caught++
  try { m.get("nothing") } catch (e) caught++
  try { deep(4, "deep") } catch (e) caught += e.len() - 3
  local k = keys[i & 3]
  try { values += opts[k] } catch (e) values--
}
print("throw " + (clock() - t0) + " s (" + caught + " " + values + ")\n")

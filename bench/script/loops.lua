-- Counting loops: the same work as loops.nut.
local t0 = os.clock()
local s = 0
for i = 0, 20000000 - 1 do s = s + (i & 7) end
local j = 0
while j < 5000000 do s = s ~ j; j = j + 1 end
print(string.format("loops %g s (%d)", os.clock() - t0, s))

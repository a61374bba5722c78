// Counting loops with integer arithmetic on locals.
local t0 = clock();
local s = 0;
for (local i = 0; i < 20000000; i++) { s += i & 7; }
local j = 0;
while (j < 5000000) { s = s ^ j; j += 1; }
print("loops " + (clock() - t0) + " s (" + s + ")\n");

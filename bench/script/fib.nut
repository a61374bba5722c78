// Recursive calls: naive Fibonacci.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
local t0 = clock();
local r = fib(30);
print("fib " + (clock() - t0) + " s (" + r + ")\n");

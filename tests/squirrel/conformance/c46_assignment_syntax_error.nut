// The error is reported at the assignment operator, before its right side is read.
local a = 1
(a) = a + 1

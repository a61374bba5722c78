// A syntax error stops the script before anything runs and reports line and column.
print("never printed\n");
local x = [1, 2
local y = 3;

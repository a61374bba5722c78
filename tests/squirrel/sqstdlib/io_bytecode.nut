// A closure saved as bytecode loads and runs again; loadfile tells bytecode from text by its tag.
local path = "sqstd_bytecode_test.cnut";
local code = compilestring("local n = 6; return n * 7;");
writeclosuretofile(path, code);
local raw = file(path, "rb");
print("tag " + format("%x", raw.readn('w')) + "\n");
raw.close();
local loaded = loadfile(path);
print(typeof loaded + " " + loaded() + " " + dofile(path) + "\n");
remove(path);

// A closure saved as bytecode loads and runs again; loadfile tells bytecode from text by its tag.
function check(label, f) {
  try { print(label + " -> " + f() + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}
local path = "sqstd_bytecode_test.cnut";
local code = compilestring("local n = 6; return n * 7;");
writeclosuretofile(path, code);
local raw = file(path, "rb");
print("tag " + format("%x", raw.readn('w')) + "\n");
raw.close();
local loaded = loadfile(path);
print(typeof loaded + " " + loaded() + " " + dofile(path) + "\n");

// A damaged stream behind the tag is refused.
local damaged = file(path, "wb");
foreach (c in [0xFA, 0xFA, 1, 2, 3]) damaged.writen(c, 'b');
damaged.close();
check("damaged bytecode", @() loadfile(path));
local outer = 5;
check("closure with a free variable", @() writeclosuretofile(path, function() { return outer; }));
remove(path);

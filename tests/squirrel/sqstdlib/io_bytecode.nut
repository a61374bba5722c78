// A closure saved as bytecode loads and runs again; loadfile tells bytecode from text by its tag.
function check(label, f) {
  try { print(label + " -> " + f() + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}
local path = "sqstd_bytecode_test.cnut";
local code = compilestring("local n = 6; return n * 7;");
// The closure written comes back.
print("same closure back " + (writeclosuretofile(path, code) == code) + "\n");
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

// Streams cut short or marked wrongly, and what cannot be written.
foreach (bytes in [[0xFA, 0xFA], [0xFA, 0xFA, 1], [0xFA, 0xFA, 1, 2, 3, 4], [0xFA, 0xFA, 0x52, 0x49, 0x51, 0x53],
                   [0xFA, 0xFA, 0x52, 0x49, 0x51, 0x53, 1, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0],
                   [0xFA, 0xFA, 0x52, 0x49, 0x51, 0x53, 1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0]]) {
  local f = file(path, "wb");
  foreach (c in bytes) f.writen(c, 'b');
  f.close();
  check(bytes.len() + " bytes", @() loadfile(path));
}
check("a native closure", @() writeclosuretofile(path, print));
remove(path);

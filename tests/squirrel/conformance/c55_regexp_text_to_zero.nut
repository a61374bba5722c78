// A regular expression reads the text it searches or matches up to its first zero byte (from
// the start given to search and capture).
local r = regexp("b");
print(r.search("a\0b") + "\n");
print(r.search("ab\0b").begin + "\n");
print(r.match("b\0") + "\n");
print(r.capture("a\0b") + "\n");
print(regexp("\\0").search("a\0b") + "\n");
print(regexp("a$").match("a\0b") + "\n");
print(regexp("^a\0b$").match("a\0b") + "\n");
print(r.search("a\0b", 2).begin + "\n");
print(r.search("a\0xb", 1) + "\n");
local c = regexp("(a)(\0)?").capture("xa\0");
print(c.len() + " " + c[0].begin + " " + c[0].end + "\n");

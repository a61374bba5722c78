// Lexical structure: comments of all three kinds, literals of every form.
# a hash comment
/* a block
   comment */ local a = 1; // a line comment
print(a + " " + 0x1F + " " + 0xff + " " + 'a' + " " + '\n' + " " + 1.5e3 + " " + 2E-2 + "\n");
print(@"C:\dir\file" + " " + @"say ""hi""" + " " + "tab\tend" + " " + "\x41\x42" + "\n");
print("quote\" back\\ end" + " " + "a\tb".len() + "\n");
local big = 0x7FFFFFFFFFFFFFFF; print(big + " " + (big + 1) + " " + -9223372036854775807 + "\n");
print(__LINE__ + "\n");
local s = @"two
lines"; print(s.len() + "\n");
print(0123 + " " + 017 + " " + 0 + " " + 0.5 + " " + 09 + " " + 00 + "\n");
try { compilestring("local x = 018;"); } catch (e) { print(e + "\n"); }

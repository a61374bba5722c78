// Literals: escapes in strings (\x takes two hex digits, \u and \U give UTF-8), character
// constants, numbers and stray characters.
local function run(src) {
  local r;
  try {
    r = compilestring(src, "literal")();
    if (typeof r == "string") r = "\"" + escape(r) + "\"";
  } catch (e) { r = "error: " + e; }
  print(escape(src) + " => " + (r == null ? "null" : r.tostring()) + "\n");
}
foreach (src in [
  @"return ""\x41\x4142\x7"";", @"return ""\x"";", @"return ""\xg"";",
  @"return ""\u0041\u00e9\u20ac\u10000"";", @"return ""\U0001F600\U41"";", @"return ""\u"";", @"return ""\U110000"";",
  @"return ""\ud800"";", @"return ""\U7FFFFFFF|\U00000000|\u0000|\u007f|\u0080|\u07ff|\u0800|\uffff|\U00010000|\U0010FFFF|"";",
  @"return ""\q"";", @"return ""\t\a\b\n\r\v\f\0\\\""\'"";",
  "return '';", "return 'ab';", @"return '\x41';", @"return '\u00e9';", "return '\xe9';", @"return '\0';", @"return '\'';",
  "return 0x;", "return 0x1f;", "return 0XfF;", "return 0xFFFFFFFFFFFFFFFF;", "return 0xFFFFFFFFFFFFFFFFF;", "return 0x1g;",
  "return 1e;", "return 1e+;", "return 1.5e;", "return 1.5.5;", "return 1..2;", "return 1.e5;", "return 1e5.5;",
  "return 1.tostring();", "return 1.5.tostring();", "return 12abc;", "return 08;", "return 012;", "return 00;",
  "return 99999999999999999999;", "return 9223372036854775808;", "return -9223372036854775808;", "return 1.0e400;",
  "return 0777777777777777777777777;", "return .5;", "return 5.;",
  "return \"a\" $ 1;", "return $x;", "return 1 ` 2;", "return \x01;", "return 1\x7f;",
  "local s = @\"a\"\"b\"; return s;", "local s = \"unterminated", "/* unterminated", "return \"new\nline\";",
  "return __LINE__;", "return typeof __FILE__;"])
  run(src);

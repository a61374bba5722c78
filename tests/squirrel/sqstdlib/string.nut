// The string library: format, strip, lstrip, rstrip, split and the regexp class.
function check(label, f) {
  try { print(label + " -> " + show(f()) + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}
function escaped(s) {
  local out = "";
  foreach (c in s) out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c.tochar();
  return out;
}
function show(v) {
  switch (typeof v) {
    case "string": return "\"" + escaped(v) + "\"";
    case "array": {
      local s = "";
      foreach (i, x in v) s += (i ? ", " : "") + show(x);
      return "[" + s + "]";
    }
    case "table": return "{" + v.begin + ", " + v.end + "}";
    case "regexp": return "a regexp";
    default: return "" + v;
  }
}

local formats = [
  ["%s %d 0x%02X", ["this is a test :", 123, 10]],
  ["[%s][%d][%.3f][%5s][%-5s]", ["s", 12, 1.23456, "ab", "ab"]],
  ["%c%c%c", [72, 105, 33]],
  ["%o %x %X %08.3f %+d", [8, 3054, 3054, 3.14159, 5]],
  ["%i|%5d|%-5d|%05d", [-7, 42, 42, 42]],
  ["%d %d", [9000000000, -9000000000]],
  ["%x", [-1]],
  ["%e %E %g %G", [1234.5, 0.5, 0.0001, 1e20]],
  ["%.2f %.0f %f", [2, 2.5, -1]],
  ["%d %i", [3.99, -3.99]],
  ["%.2s|%5.1s|", ["abcdef", "xyz"]],
  ["100%% %s", ["sure"]],
  ["no conversions", []],
  ["", []],
  ["%d", [1, 2, 3]]
];
foreach (row in formats) {
  local args = [this, row[0]];
  args.extend(row[1]);
  check("format(\"" + row[0] + "\")", @() format.acall(args));
}

local formatErrors = [
  ["%d %d", [1]], ["%s", []], ["%d", ["x"]], ["%x", [null]], ["%c", [[]]], ["%f", ["1.0"]], ["%g", [true]],
  ["%s", [1]], ["%s", [{}]], ["%q", [1]], ["%*d", [1, 2]], ["abc%", []], ["%5", [1]],
  ["%100d", [1]], ["%.100f", [1.0]], ["%------d", [1]]
];
foreach (row in formatErrors) {
  local args = [this, row[0]];
  args.extend(row[1]);
  check("format(\"" + row[0] + "\")", @() format.acall(args));
}
check("format()", @() format());
check("format(1)", @() format(1));

local strips = [
  ["strip", strip], ["lstrip", lstrip], ["rstrip", rstrip]
];
foreach (s in strips) {
  foreach (text in ["  a b  ", "\t\r\n x\n", "", "   ", "none"]) check(s[0] + "(" + show(text) + ")", @() s[1](text));
}
check("strip()", @() strip());
check("strip(1)", @() strip(1));
check("lstrip(\"a\", \"b\")", @() lstrip("a", "b"));
check("rstrip(null)", @() rstrip(null));

local splits = [
  ["1.2-3;;4/5", ".-/;", false], ["1.2-3;;4/5", ".-/;", true], ["one two  three", " ", false],
  ["", ",", false], ["", ",", true], [",", ",", false], [",a,", ",", true], ["abc", "", false], ["abc", "xyz", false]
];
foreach (row in splits) check("split(" + show(row[0]) + ", " + show(row[1]) + ", " + row[2] + ")", @() split(row[0], row[1], row[2]));
check("split two arguments", @() split("a b", " "));
check("split(\"a\")", @() split("a"));
check("split(1, \",\")", @() split(1, ","));
check("split(\"a\", \",\", 1)", @() split("a", ",", 1));

// regexp: match, search, capture and subexpcount over a table of patterns.
local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)");
local text = "stuff 123 Test;";
print(typeof ex + " " + (ex instanceof regexp) + " " + ex.subexpcount() + "\n");
foreach (i, val in ex.capture(text)) print(format("match number[%02d] %s\n", i, text.slice(val.begin, val.end)));

local searches = [
  ["[a-zA-Z]+", "123 Test;"], ["b+", "aabbbcc"], ["^abc", "xabc"], ["abc$", "xxabc"], ["a.c", "a\nc"],
  ["x*", "abc"], ["(a|ab)(c|bcd)", "abcd"], [@"\bis\b", "this is"], [@"\s+", "a \t b"], ["[^0-9]+", "12ab34"],
  [@"\x+", "zz0fAg"], ["a{2,3}", "aaaaa"], ["(?:ab){2}", "abababx"], [@"\.", "a.b"], [@"\w+@\w+\.com", "mail me: joe@site.com now"]
];
foreach (row in searches) check("search(" + show(row[0]) + ", " + show(row[1]) + ")", @() regexp(row[0]).search(row[1]));
check("search from 4", @() regexp("a").search("abcabc", 4));
check("search from the end", @() regexp("$").search("abc", 3));
check("capture from 2", @() regexp("(b)(c)").capture("bcbc", 2));
check("capture without a match", @() regexp("(x)").capture("abc"));
check("capture of an unused group", @() regexp("(a)|(b)").capture("b"));

local matches = [
  ["abc", "abc"], ["abc", "abcd"], [@"\d+", "2024"], [@"\d+", "20x4"], ["a|ab", "ab"], ["(ab)*", ""], ["[a-c]*d", "abcabcd"]
];
foreach (row in matches) check("match(" + show(row[0]) + ", " + show(row[1]) + ")", @() regexp(row[0]).match(row[1]));
foreach (p in ["", "a", "(a)(b(c))", "(?:a)(b)"]) check("subexpcount(" + show(p) + ")", @() regexp(p).subexpcount());

// Patterns that do not compile and wrong arguments raise script errors.
foreach (p in ["(ab", "ab)", "[ab", "[]", "[z-a]", "*a", "a**", "a{2", "a{3,2}", "a{x}", "ab\\"])
  check("regexp(" + show(p) + ")", @() regexp(p));
check("regexp()", @() regexp());
check("regexp(1)", @() regexp(1));
check("search(1)", @() ex.search(1));
check("search(\"a\", -1)", @() ex.search("a", -1));
check("search(\"a\", 2)", @() ex.search("a", 2));
check("capture(\"a\", 5)", @() ex.capture("a", 5));
check("match()", @() ex.match());
check("match(\"a\", 1)", @() ex.match("a", 1));
check("subexpcount(1)", @() ex.subexpcount(1));

// A pattern whose search would take too long on its text is given up with an error, not hung.
local many = "";
for (local i = 0; i < 2000; ++i) many += "aaaaaaaaaa";
check("a costly search", @() regexp("(a*)*b").search(many));
local chain = "";
for (local i = 0; i < 3000; ++i) chain += "a+";
check("a costly match", @() regexp(chain + "c").match(many));
check("an easy search after a costly one", @() regexp("b").search("ab"));

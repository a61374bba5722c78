// Regular expressions: alternation, anchors and word boundaries, repeats of groups, and which
// patterns are errors (with their texts).
local cases = [
 ["a|b", "xb"], ["ab|cd", "xxcd"], ["a|", "b"], ["|a", "a"], ["(a|ab)(c|bcd)", "abcd"],
 ["\\bfoo\\b", "a foo b"], ["\\bfoo", "afoo foo"], ["foo\\B", "foox"], ["^a", "ba"], ["a$", "ab"], ["^$", ""],
 ["^", "abc"], ["$", "abc"], ["x*$", "abxx"], ["((a)b)*", "ababx"], ["((a)|(b))+", "ab"], ["(a*)*", "aa"], ["(a+)+b", "aab"],
 ["(a|b)*c", "abac"], ["[a-c]+", "xxbca"], ["a{2,3}", "aaaa"], ["(a){2}", "aaa"], ["a.c", "a\nc"],
 ["\\d\\w\\s", "1a "], ["[^abc]", "abd"], ["a*?", "aaa"], ["a+?b", "aaab"],
];
foreach (c in cases) {
  local s = c[0] + " ~ " + c[1] + " =>";
  try {
    local r = regexp(c[0]);
    local m = r.capture(c[1]);
    if (m == null) s += " null";
    else foreach (x in m) s += " {" + x.begin + "," + x.end + "}";
    s += " match=" + r.match(c[1]);
    local sr = r.search(c[1]);
    s += " search=" + (sr == null ? "null" : sr.begin + "," + sr.end);
    s += " n=" + r.subexpcount();
  } catch (e) s += " ERR " + e;
  print(s + "\n");
}
foreach (p in ["(", ")", "a**", "[", "[a", "a{", "a{2", "a{3,2}", "\\", "*", "+a", "?", "a|*", "(?", "(?:", "[]", "[z-a]", "a{,2}", "a{99999}", "\\x", "{2}", "(a", "a)"]) {
  try { local r = regexp(p); print(p + " ok " + r.subexpcount() + "\n"); } catch (e) print(p + " ERR " + e + "\n");
}

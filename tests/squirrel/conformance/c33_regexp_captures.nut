// Regular expression captures: a group inside a repeat keeps what its first pass took, and a
// group that took no part reads as {0, 0}.
foreach (c in [["(a)*", "aaa"], ["(a|b)+", "abab"], ["(ab)*c", "ababc"], ["(a)(b)?", "a"], ["x(a)?y", "xy"],
               ["(\\d+)-(\\d+)", "tel 12-345"], ["(?:x)(y)", "xy"]]) {
  local m = regexp(c[0]).capture(c[1]);
  local s = c[0] + " ~ " + c[1] + " =>";
  if (m == null) s += " null";
  else foreach (x in m) s += " {" + x.begin + "," + x.end + "}";
  print(s + "\n");
}

// String building: formatting, slicing, searching and concatenation of short texts, and a
// line of text built from parts and joined.
local t0 = clock();
local total = 0;
local words = ["harbour", "lantern", "keeper", "gull", "tide", "beacon"];
for (local i = 0; i < 150000; i++) {
  local w = words[i % 6];
  local s = format("%s-%04d", w, i % 10000);
  local head = s.slice(0, 3);
  local tail = s.slice(-4);
  local line = head.toupper() + ":" + tail + "/" + w.len() + "/" + (i * 0.5);
  if (line.find("KEE") != null) total++;
  local parts = [];
  foreach (p in split(line, "/")) parts.push(p + ";");
  local joined = "";
  foreach (p in parts) joined += p;
  total += joined.len() + line.tolower().len();
}
print("strings " + (clock() - t0) + " s (" + total + ")\n");

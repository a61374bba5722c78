// The system library: environment, commands, clocks, dates, remove and rename.
function check(label, f) {
  try { print(label + " -> " + f() + "\n"); } catch (e) { print(label + " !! " + e + "\n"); }
}
function showDate(d) {
  return d.year + "-" + d.month + "-" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + " wday " + d.wday + " yday " + d.yday;
}

check("getenv(\"SQSTD_TEST_VALUE\")", @() getenv("SQSTD_TEST_VALUE"));
check("getenv of an unset name", @() getenv("SQSTD_TEST_UNSET_NAME"));
check("system(\"exit 3\")", @() system("exit 3"));
check("system(\"true\")", @() system("true"));
local c = clock();
print(typeof c + " " + (c >= 0) + "\n");
local t = time();
print(typeof t + " " + (t > 1600000000) + "\n");

check("date(0, 'u')", @() showDate(date(0, 'u')));
check("date(951782400, 'u')", @() showDate(date(951782400, 'u')));
check("date(1703980799, 'u')", @() showDate(date(1703980799, 'u')));
local now = date();
print((now.year >= 2024) + " " + (now.month >= 0 && now.month <= 11) + " " + (now.day >= 1) + "\n");
local local0 = date(t);
local local1 = date(t, 'l');
print((showDate(local0) == showDate(local1)) + "\n");

local path = "sqstd_system_test.tmp";
local f = file(path, "wb"); f.writen(1, 'b'); f.close();
check("rename", @() rename(path, path + ".moved"));
check("rename of a missing file", @() rename(path, path + ".again"));
check("remove", @() remove(path + ".moved"));
check("remove of a missing file", @() remove(path + ".moved"));

local errors = [
  ["getenv()", @() getenv()], ["getenv(1)", @() getenv(1)], ["system()", @() system()],
  ["system(null)", @() system(null)], ["typeof clock(1)", @() typeof clock(1)], ["time(1)", @() time(1)],
  ["date(\"x\")", @() date("x")], ["date(0, 'x').year", @() date(0, 'x').year], ["date(0, \"u\")", @() date(0, "u")],
  ["remove()", @() remove()], ["remove(1)", @() remove(1)], ["rename(\"a\")", @() rename("a")],
  ["rename(\"a\", 2)", @() rename("a", 2)]
];
foreach (row in errors) check(row[0], row[1]);

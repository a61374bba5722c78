// A closure resolves globals in the root table of the moment it is made; call and acall report
// an error where it happens and again at each level that does not catch it.
x <- "old root";
local old = getroottable();
local nr = { x = "new root", print = print };
local made = function() { return ::x; };
setroottable(nr);
local madeunder = function() { return ::x; };
class C { function m() { return x; } }
setroottable(old);
print(made() + " / " + madeunder() + " / " + C().m() + " / " + (madeunder.getroot() == nr) + "\n");
function a() { throw "x"; }
function b() { return a.call(this); }
function c() { return b.call(this); }
try { c(); } catch (e) print("caught " + e + "\n");
function b2() { return a.acall([this]); }
function c2() { return b2.acall([this]); }
try { c2(); } catch (e) print("caught " + e + "\n");
function r(n) { if (n == 0) throw "deep"; return r.call(this, n - 1); }
try { r(2); } catch (e) print("caught " + e + "\n");
function p() { return a.pcall(this); }
try { p(); } catch (e) print("caught " + e + "\n");

// Error texts that quote a name keep only its start: 50 characters of a missing index, 255
// characters of a whole compile error.
local name = ""
for (local i = 0; i < 30; i++) name += "abcdefghij"
function show(label, f) {
  try { print(label + " => " + f() + "\n") } catch (e) print(label + " => error: " + e + "\n")
}
show("table slot", @() ({})[name])
show("instance member", @() (class {})()[name])
show("integer member", @() (5)[name])
show("global", @() compilestring("return " + name)())
show("integer key", @() ({})[123456789012345678])
show("float key", @() ({})[0.1])
show("comparison", @() ("x" + name) < 1)
show("compile error", @() compilestring("enum E { A } return E." + name)())
show("compile error length", function() {
  try { compilestring("enum E { A } return E." + name)() } catch (e) return e.len()
})
show("thrown text stays whole", function() {
  try { throw name } catch (e) return e.len()
})
local t = {}
t[name] <- 1
show("a long key itself", @() t[name])
t[name + "!"]

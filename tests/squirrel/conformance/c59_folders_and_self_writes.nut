// A folder opens as a file that reads nothing: loading it runs an empty script.
function show(label, f) {
  try { print(label + " => " + f() + "\n") } catch (e) print(label + " => error: " + e + "\n")
}
show("dofile of a folder", @() dofile("."))
show("loadfile of a folder", @() loadfile(".").getinfos().src)
local folder = file(".", "r")
show("file on a folder", @() typeof folder)
show("its first byte", @() folder.readn('c'))
show("a blob from it", @() folder.readblob(4))
show("at its end", @() folder.eos())
show("writing to a folder", @() file(".", "w"))
show("closure into a folder", @() writeclosuretofile(".", @() 1))
folder.close()

// A blob written into itself appends a copy of what it held.
local b = blob()
b.writen(0x44434241, 'i')
show("into itself at its end", @() b.writeblob(b) + " " + b.len())
b.seek(2)
show("into itself at 2", @() b.writeblob(b) + " " + b.len())
local text = ""
foreach (c in b) text += c.tochar()
show("bytes", @() text)

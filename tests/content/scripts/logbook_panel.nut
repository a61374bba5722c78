// Drives the logbook panel's script class with stand-ins for the engine's widget, property
// set and colour, and prints what the panel shows after each step.

class Color {
  r = 0; g = 0; b = 0; a = 255;
  constructor(red, green, blue, alpha = 255) { r = red; g = green; b = blue; a = alpha; }
}

class FakeWidget {
  text = "";
  colour = null;
  kids = null;
  constructor(withChildren) {
    kids = {};
    if (withChildren) { kids[2] <- FakeWidget(false); kids[3] <- FakeWidget(false); }
  }
  function child(id) { return id in kids ? kids[id] : null; }
  function setText(value, which = -1) { text = value; return true; }
  function setColor(index, value) { colour = value; }
}

class FakeProps {
  values = null;
  constructor(table) { values = table; }
  function find(name) { return name in values ? values[name] : null; }
}

// The class file comes from the sample content; the test names it in CONTENT_GUI_SCRIPT.
dofile(getenv("CONTENT_GUI_SCRIPT"));

local widget = FakeWidget(true);
local panel = LogbookPanel(widget, FakeProps({ ["page1.text"] = "first", ["page2.text"] = "second" }));
print(widget.child(3).text + " | " + widget.child(2).text + "\n");
print(panel.onCommand("turn 4", null).tostring() + " " + widget.child(3).text + "\n");
print(panel.onCommand("turn 5", null).tostring() + " " + widget.child(3).text + " | " + widget.child(2).text + "\n");
print(panel.onCommand("turn 5", null).tostring() + " " + widget.child(3).text + "\n");
print(panel.onCommand("close 7", null).tostring() + "\n");
panel.onUpdate(0.1);
print(widget.colour.a + "\n");
panel.onUpdate(0.5);
print(widget.colour.a + "\n");
local empty = LogbookPanel(FakeWidget(false), FakeProps({}));
print(empty.onCommand("turn 5", null).tostring() + "\n");

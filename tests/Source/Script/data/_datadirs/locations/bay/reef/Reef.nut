// The reef's script: it keeps its level, counts the time of the updates and notes the
// mouse calls it gets; tests read it through the global "reef".
class Reef {
  level = null;
  time = 0.0;
  downs = "";
  ups = "";

  constructor(board) {
    level = board;
    ::reef <- this;
  }
  function onUpdate(dt) {
    time += dt;
  }
  function onMouseDown(x, y, button, clicks) {
    downs += x + "," + y + "," + button + "," + clicks + ";";
  }
  function onMouseUp(x, y, button, clicks) {
    ups += x + "," + y + "," + button + "," + clicks + ";";
    level.setState("buoy", "high");
  }
}

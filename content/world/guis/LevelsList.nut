// The developer's list of levels: a click on a line sends "cm:level.jump <line>" up to the
// program, which jumps to that level; the list notes it in the log on the way.

class LevelsList {
  widget = null;

  constructor(owner, props) {
    widget = owner;
  }

  function onCommand(text, sender) {
    print("Levels list: " + text + "\n");
    return false;
  }
}

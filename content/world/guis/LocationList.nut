// The developer's list of locations: a click on a line sends "cm:location.start <line>" up
// to the program, which starts that entry; the list notes it in the log on the way.

class LocationList {
  widget = null;

  constructor(owner, props) {
    widget = owner;
  }

  function onCommand(text, sender) {
    print("Location list: " + text + "\n");
    return false;
  }
}

// The keeper's logbook panel: shows one page at a time, turns pages with the two buttons
// ("turn 4" back, "turn 5" next), and fades in when it opens.

class LogbookPanel {
  widget = null;
  pages = null;
  page = 0;
  shown = 0.0;

  // Seconds the panel takes to fade in.
  static FADE_SECONDS = 0.4;

  constructor(owner, props) {
    widget = owner;
    pages = [];
    for (local i = 1; ; i += 1) {
      local text = props.find("page" + i + ".text");
      if (text == null) break;
      pages.append(text);
    }
    showPage();
  }

  function showPage() {
    local body = widget.child(3);
    local number = widget.child(2);
    if (pages.len() == 0 || body == null) return;
    // A wrapped line starts with the space it was broken at; the first line starts with one
    // too, so that the page's left edge is straight.
    body.setText(" " + pages[page]);
    if (number != null) number.setText("Page " + (page + 1) + " of " + pages.len());
  }

  function onCommand(text, sender) {
    if (text == "turn 4" && page > 0) {
      page -= 1;
    } else if (text == "turn 5" && page + 1 < pages.len()) {
      page += 1;
    } else {
      return text == "turn 4" || text == "turn 5";
    }
    showPage();
    print("Logbook turned to page " + (page + 1) + " of " + pages.len() + "\n");
    return true;
  }

  function onUpdate(seconds) {
    if (shown >= FADE_SECONDS) return;
    shown += seconds;
    local alpha = shown >= FADE_SECONDS ? 255 : (255 * shown / FADE_SECONDS).tointeger();
    widget.setColor(0, Color(255, 255, 255, alpha));
  }
}

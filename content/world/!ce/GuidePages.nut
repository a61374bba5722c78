// The page view of the strategy guide and the extras book: one page at a time, turned with
// the two buttons ("turn 4" back, "turn 5" next). A page is its text ("page<n>"), with a
// heading ("head<n>") and a picture ("pic<n>", an image path) when the book gives them. The
// host asks for a page with "GotoPage:<n>"; every turn tells the host "Page:<n>", which it
// keeps in the profile.

class GuidePages {
  widget = null;
  pages = null;
  page = 0;

  constructor(owner, props) {
    widget = owner;
    pages = [];
    for (local i = 1; ; i += 1) {
      local text = props.find("page" + i + ".text");
      if (text == null) break;
      pages.append({ text = text, head = props.find("head" + i + ".text"), pic = props.find("pic" + i + ".text") });
    }
    showPage();
  }

  function showPage() {
    local body = widget.child(3);
    if (pages.len() == 0 || body == null) return;
    local shown = pages[page];
    // A wrapped line starts with the space it was broken at; the first line starts with one
    // too, so that the page's left edge is straight.
    body.setText(" " + shown.text);
    local number = widget.child(2);
    if (number != null) number.setText("Page " + (page + 1) + " of " + pages.len());
    local head = widget.child(7);
    if (head != null) head.setText(shown.head == null ? "" : shown.head);
    local picture = widget.child(6);
    if (picture != null) {
      picture.mVisible = shown.pic != null;
      // Part -3 of a widget's text is its picture.
      picture.setText("!img:" + (shown.pic == null ? "" : shown.pic), -3);
    }
    // The first page has no page before it, the last none after it.
    local back = widget.child(4);
    if (back != null) back.mVisible = page > 0;
    local next = widget.child(5);
    if (next != null) next.mVisible = page + 1 < pages.len();
  }

  // A page number from the host: kept inside the book.
  function goTo(n) {
    if (pages.len() == 0) return;
    page = n < 0 ? 0 : (n >= pages.len() ? pages.len() - 1 : n);
    showPage();
  }

  function onCommand(text, sender) {
    if (text.len() > 9 && text.slice(0, 9) == "GotoPage:") {
      local n = 0;
      try { n = text.slice(9).tointeger(); } catch (error) { return true; }
      goTo(n);
      return true;
    }
    if (text == "turn 4" && page > 0) {
      page -= 1;
    } else if (text == "turn 5" && page + 1 < pages.len()) {
      page += 1;
    } else {
      return text == "turn 4" || text == "turn 5";
    }
    showPage();
    widget.onCommand("Page:" + page, widget);
    return true;
  }
}

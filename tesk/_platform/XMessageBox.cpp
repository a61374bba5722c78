// A message box drawn with the X server's "fixed" font, which every X server has built in:
// black text on white, one framed button per answer, the default one framed twice.
#include "tesk/_platform/XMessageBox.h"

#include "tesk/_platform/XWindowWatch.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/WinPlatform.h"
#include "tesk/core/Debug.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>

namespace Fendle {

namespace {

constexpr size_t kColumns = 72;
constexpr size_t kMaxLines = 40;
constexpr int kMargin = 16;
constexpr int kButtonGap = 12;
constexpr int kButtonPadding = 14;
// The longest sleep between two looks at the close request and the box's loss while no X event
// arrives.
constexpr int kPollMs = 100;

// The box on the server, watched while it is up: destroyed by another client, or its own
// connection dropped (the same client killed), it counts as closed, and the game goes on.
XWindowWatch gBox("The message box was destroyed by another program: it counts as closed.\n",
                  "The message box lost its connection to the display: it counts as closed.\n");

// The X library's handler of a lost connection ends the process before the watch is asked.
int IgnoreIoError(Display*)
{
    // Returning lets the X library go on to the exit handler that gBox.Watch has set for this
    // display, which marks the box lost.
    return 0;
}

// Stands in during GiveFocusBack only, so that a refused focus request does not reach
// XWindowWatch::OnError and the log.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// The box that holds the input focus as it goes gives it to the game's window, as a window
// manager gives it back to the window a dialog belongs to: the game is not left without it.
// A game window that cannot take it (not shown) makes the request fail, not the program.
void GiveFocusBack(Display* display, Window box, Window gameWindow)
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    // Focus that has already moved to another window is left there. The comparison needs the box
    // to exist still, so this runs before XDestroyWindow.
    if (gameWindow == 0 || focused != box)
        return;
    const XErrorHandler previous = XSetErrorHandler(IgnoreError);
    XSetInputFocus(display, gameWindow, RevertToParent, CurrentTime);
    // Requests are buffered and their errors come later: the sync brings a refusal in while
    // IgnoreError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
}

// Sizes and positions in pixels, worked out once before the window is made. Draw and the click
// test both read them, so a button is hit exactly where it is drawn.
struct Layout {
    std::vector<std::string> lines;
    int lineHeight = 0;
    int ascent = 0;
    int width = 0;
    int height = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int buttonsTop = 0;
    int buttonsLeft = 0;
};

int ButtonLeft(const Layout& layout, size_t index)
{
    return layout.buttonsLeft + int(index) * (layout.buttonWidth + kButtonGap);
}

void Draw(Display* display, Window window, GC gc, const Layout& layout, const std::vector<XMessageBoxButton>& buttons,
          size_t defaultButton, XFontStruct* font)
{
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    const unsigned long white = WhitePixel(display, DefaultScreen(display));
    XSetForeground(display, gc, white);
    XFillRectangle(display, window, gc, 0, 0, unsigned(layout.width), unsigned(layout.height));
    XSetForeground(display, gc, black);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const std::string& line = layout.lines[i];
        XDrawString(display, window, gc, kMargin, kMargin + layout.ascent + int(i) * layout.lineHeight, line.data(),
                    int(line.size()));
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int left = ButtonLeft(layout, i);
        // XDrawRectangle covers one pixel more than the width it is given, hence the 1 taken off.
        // For a button 60 wide the outer frame spans pixels 0 to 59 and the default button's inner
        // one 2 to 57.
        XDrawRectangle(display, window, gc, left, layout.buttonsTop, unsigned(layout.buttonWidth - 1),
                       unsigned(layout.buttonHeight - 1));
        if (i == defaultButton)
            XDrawRectangle(display, window, gc, left + 2, layout.buttonsTop + 2, unsigned(layout.buttonWidth - 5),
                           unsigned(layout.buttonHeight - 5));
        const std::string label = buttons[i].label;
        const int labelWidth = XTextWidth(font, label.data(), int(label.size()));
        // The line height holds 2 pixels of spacing; the 1 added splits them, which leaves 7
        // pixels above and below the font's height in a button 12 taller than a line.
        XDrawString(display, window, gc, left + (layout.buttonWidth - labelWidth) / 2,
                    layout.buttonsTop + (layout.buttonHeight - layout.lineHeight) / 2 + layout.ascent + 1,
                    label.data(), int(label.size()));
    }
    XFlush(display);
}

} // namespace

MessageBoxChoice ChoiceOfFlags(unsigned flags)
{
    MessageBoxChoice choice;
    // Only the low four bits choose the buttons: 0x31 is treated as 1, and the other flags have no
    // effect here.
    switch (flags & 0xF) {
    case tesk::kMbOkCancel:
        choice.buttons = {{tesk::kIdOk, "OK"}, {tesk::kIdCancel, "Cancel"}};
        choice.closeAnswer = tesk::kIdCancel;
        break;
    case tesk::kMbAbortRetryIgnore:
        choice.buttons = {{tesk::kIdAbort, "Abort"}, {tesk::kIdRetry, "Retry"}, {tesk::kIdIgnore, "Ignore"}};
        // An index into the buttons, so Enter takes Retry, while closing the box takes Ignore.
        choice.defaultButton = 1;
        choice.closeAnswer = tesk::kIdIgnore;
        break;
    default:
        choice.buttons = {{tesk::kIdOk, "OK"}};
        choice.closeAnswer = tesk::kIdOk;
        break;
    }
    return choice;
}

// Works paragraph by paragraph and counts characters, not pixels. The result has at least one
// line, even for an empty text.
std::vector<std::string> WrapMessageText(const std::string& text, size_t columns)
{
    std::vector<std::string> lines;
    // With a width of 0 the cut below would be 0 too, and a long word would never get shorter.
    if (columns == 0)
        columns = 1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string paragraph = text.substr(start, end - start);
        // The carriage return of a CR LF break goes before the loop below can turn it into a
        // trailing space.
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        // Tabs and other control characters show as spaces.
        for (char& c : paragraph)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        while (paragraph.size() > columns) {
            // The search includes the position just past the limit, so a word ending exactly there
            // still fits: "abc def gh" at 7 columns is cut at index 7 into "abc def" and "gh".
            size_t cut = paragraph.rfind(' ', columns);
            // No space in reach means a word longer than the line, cut at the limit. A space at
            // index 0 is no use either, since it would give an empty line.
            if (cut == std::string::npos || cut == 0)
                cut = columns;
            std::string line = paragraph.substr(0, cut);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            paragraph.erase(0, cut);
            const size_t word = paragraph.find_first_not_of(' ');
            paragraph.erase(0, word == std::string::npos ? paragraph.size() : word);
        }
        lines.push_back(paragraph);
        if (end == text.size())
            break;
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The box has a connection of its own, apart from the game's, and a loop that blocks the caller
// until it ends. The error handlers it replaces belong to the whole process and gBox is shared, so
// one box at a time may be up. On kNotShown the answer is left untouched.
BoxEnd ShowXMessageBox(const char* text, const char* caption, const MessageBoxChoice& choice, unsigned long gameWindow,
                       int& answer)
{
    const std::vector<XMessageBoxButton>& buttons = choice.buttons;
    size_t defaultButton = choice.defaultButton;
    if (buttons.empty())
        return BoxEnd::kNotShown;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return BoxEnd::kNotShown;
    const XIOErrorHandler previousIoHandler = XSetIOErrorHandler(IgnoreIoError);
    const XWindowWatch::ErrorHandler previousHandler = XWindowWatch::InstallErrorHandler();
    // The connection is watched before there is a window, so a loss while the font is loaded or
    // the box is laid out is noticed too.
    gBox.Watch(display);
    auto closeBox = [&] {
        // Closing still talks to the server and may meet errors, so the watch and both handlers
        // stay until it is done. Watch(nullptr) also clears the loss, so Lost must be read before
        // closeBox is called.
        XCloseDisplay(display);
        gBox.Watch(nullptr);
        XSetErrorHandler(previousHandler);
        XSetIOErrorHandler(previousIoHandler);
    };
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    if (!font || gBox.Lost()) {
        const bool lost = gBox.Lost();
        if (lost)
            answer = choice.closeAnswer;
        closeBox();
        return lost ? BoxEnd::kGone : BoxEnd::kNotShown;
    }

    Layout layout;
    layout.lines = WrapMessageText(text ? text : "", kColumns);
    // A text of 45 lines keeps its first 39, and the fortieth becomes the dots.
    if (layout.lines.size() > kMaxLines) {
        layout.lines.resize(kMaxLines);
        layout.lines.back() = "...";
    }
    layout.ascent = font->ascent;
    layout.lineHeight = font->ascent + font->descent + 2;
    int textWidth = 0;
    for (const std::string& line : layout.lines)
        textWidth = std::max(textWidth, XTextWidth(font, line.data(), int(line.size())));
    for (const XMessageBoxButton& button : buttons)
        layout.buttonWidth = std::max(layout.buttonWidth, XTextWidth(font, button.label, int(std::string(button.label).size())));
    layout.buttonWidth += 2 * kButtonPadding;
    layout.buttonHeight = layout.lineHeight + 12;
    // All buttons are as wide as the widest label needs: a label of 36 gives 36 + 28 = 64, and
    // three buttons take 3 * 64 + 2 * 12 = 216. The early return for no buttons keeps the unsigned
    // size minus one from wrapping.
    const int buttonsWidth = int(buttons.size()) * layout.buttonWidth + int(buttons.size() - 1) * kButtonGap;
    layout.width = std::max(textWidth, buttonsWidth) + 2 * kMargin;
    layout.buttonsTop = kMargin + int(layout.lines.size()) * layout.lineHeight + kMargin;
    layout.height = layout.buttonsTop + layout.buttonHeight + kMargin;
    layout.buttonsLeft = (layout.width - buttonsWidth) / 2;

    const int screen = DefaultScreen(display);
    // A box larger than the screen starts at its left or top edge instead of at a negative
    // position.
    const int x = std::max(0, (DisplayWidth(display, screen) - layout.width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - layout.height) / 2);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, unsigned(layout.width),
                                              unsigned(layout.height), 1, BlackPixel(display, screen),
                                              WhitePixel(display, screen));
    gBox.WatchWindow(window);
    XStoreName(display, window, caption ? caption : "");
    if (gameWindow != 0)
        XSetTransientForHint(display, window, static_cast<Window>(gameWindow));
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        // Equal minimum and maximum sizes ask the window manager not to resize the box, since the
        // layout is not computed again.
        hints->flags = PPosition | PMinSize | PMaxSize;
        hints->x = x;
        hints->y = y;
        hints->min_width = hints->max_width = layout.width;
        hints->min_height = hints->max_height = layout.height;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    // With this protocol set, the window manager's close arrives as a ClientMessage in the loop
    // below instead of ending the connection.
    Atom closeAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &closeAtom, 1);
    // Its structure's events tell the box that another client has destroyed it.
    XSelectInput(display, window, ExposureMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetFont(display, gc, font->fid);
    // Mapped only after the events are selected: the box is drawn on Expose alone, and the first
    // one would otherwise be missed.
    XMapRaised(display, window);
    XFlush(display);

    if (defaultButton >= buttons.size())
        defaultButton = 0;
    bool answered = false;
    while (!answered) {
        // Gone, or found gone when asked after an error that named another resource.
        if (gBox.AskAfterError())
            break;
        // A close request of the program (a signal, or the game's own window closed while the
        // box waits) takes the default answer.
        if (CloseRequested()) {
            answer = buttons[defaultButton].answer;
            break;
        }
        // Events the library has already read do not make the socket readable, so its queue is
        // checked before sleeping. Whatever ends the poll, the loop starts over and looks at the
        // loss and the close request again.
        if (XPending(display) == 0) {
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, kPollMs);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (gBox.Take(event))
            continue;
        switch (event.type) {
        case Expose:
            // The count says how many Expose events are still to follow; Draw repaints the whole
            // box, so once, at the last, is enough.
            if (event.xexpose.count == 0)
                Draw(display, window, gc, layout, buttons, defaultButton, font);
            break;
        case ButtonRelease:
            // Only the place of the release counts. With the left at 16, width 64 and gap 12, the
            // first button takes x from 16 to 79 and the second from 92 to 155; a release in the
            // gap does nothing.
            if (event.xbutton.button == Button1 && event.xbutton.y >= layout.buttonsTop &&
                event.xbutton.y < layout.buttonsTop + layout.buttonHeight)
                for (size_t i = 0; i < buttons.size(); ++i)
                    if (event.xbutton.x >= ButtonLeft(layout, i) &&
                        event.xbutton.x < ButtonLeft(layout, i) + layout.buttonWidth) {
                        answer = buttons[i].answer;
                        answered = true;
                    }
            break;
        case KeyPress: {
            // Index 0 gives the key's unshifted symbol, so a held Shift makes no difference.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter || key == XK_space) {
                answer = buttons[defaultButton].answer;
                answered = true;
            } else if (key == XK_Escape) {
                answer = choice.closeAnswer;
                answered = true;
            }
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == closeAtom) {
                answer = choice.closeAnswer;
                answered = true;
            }
            break;
        default:
            break;
        }
    }
    // A box gone counts as closed; what it had on the server goes with its connection, which the
    // errors of the loss reach before it closes.
    const bool gone = gBox.Lost();
    // Replaces whatever the loop may have written to the answer.
    if (gone)
        answer = choice.closeAnswer;
    // On a dropped connection not even the frees may be sent. If only the window was destroyed,
    // the connection still works: the graphics context and font are freed, but the focus and the
    // window itself are left alone.
    if (!gBox.Disconnected()) {
        if (!gone)
            GiveFocusBack(display, window, static_cast<Window>(gameWindow));
        XFreeGC(display, gc);
        if (!gone)
            XDestroyWindow(display, window);
        XFreeFont(display, font);
        // Brings in the errors of these last requests while gBox still watches; the result no
        // longer changes, as the loss was read above.
        XSync(display, False);
    }
    closeBox();
    return gone ? BoxEnd::kGone : BoxEnd::kAnswered;
}

} // namespace Fendle

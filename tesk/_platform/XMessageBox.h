// The message box on an X display, drawn with the server's own "fixed" font, which every X
// server has (SDL's box needs a scalable core font that a server may not have).
#pragma once

#include <string>
#include <vector>

namespace Fendle {

struct XMessageBoxButton {
    int answer;
    const char* label;
};

// The buttons a box's flags ask for (OK; OK and Cancel; Abort, Retry and Ignore; a set the
// engine does not number gets OK), the one Enter takes, and the answer of a box closed without
// a button (Escape, the window's close): Cancel where it is offered, else the button that
// lets the program go on (OK, Ignore).
struct MessageBoxChoice {
    std::vector<XMessageBoxButton> buttons;
    size_t defaultButton = 0;
    int closeAnswer = 0;
};
MessageBoxChoice ChoiceOfFlags(unsigned flags);

// How a box's wait ended: answered (by a button, a key, the window's close, or the default
// answer of a program asked to close), gone (another client destroyed the box, or the server
// dropped its connection: the close answer, and the box has given nothing back, the focus
// included), or not shown at all.
enum class BoxEnd { kAnswered, kGone, kNotShown };

// Shows the box on the default display, above the game's window when one is given, and
// waits for a button, Enter (the default button), Escape or the window's close (the close
// answer), for the program to be asked to close (the default answer) or for the box's loss
// (the close answer).
BoxEnd ShowXMessageBox(const char* text, const char* caption, const MessageBoxChoice& choice, unsigned long gameWindow,
                       int& answer);

// The text's lines as the box shows them: its own line breaks kept, long lines broken
// between words (a word longer than a line is cut) at most `columns` characters wide.
std::vector<std::string> WrapMessageText(const std::string& text, size_t columns);

} // namespace Fendle

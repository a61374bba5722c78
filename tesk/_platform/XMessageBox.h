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

// Shows the box on the default display, above the game's window when one is given, and
// waits for a button, Enter (the default button) or Escape and the window's close (the last
// button). False when no box could be shown.
bool ShowXMessageBox(const char* text, const char* caption, const std::vector<XMessageBoxButton>& buttons,
                     size_t defaultButton, unsigned long gameWindow, int& answer);

// The text's lines as the box shows them: its own line breaks kept, long lines broken
// between words (a word longer than a line is cut) at most `columns` characters wide.
std::vector<std::string> WrapMessageText(const std::string& text, size_t columns);

} // namespace Fendle

// Fendle::ButtonListener: what a push button tells its owner.
#pragma once

namespace Fendle {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void ButtonPressClicks(int id, int /*clickCount*/) { ButtonPress(id); }
    // A mouse button went down on the button.
    virtual void ButtonPress(int) {}
    // A mouse button came up over the button while the window is active: the click.
    virtual void ButtonDepress(int) {}
    // Every update while the button is held down with the mouse over it.
    virtual void ButtonDownTick(int) {}
    virtual void ButtonMouseEnter(int) {}
    virtual void ButtonMouseLeave(int) {}
    // The mouse moved over the button, in its own coordinates.
    virtual void ButtonMouseMove(int, int, int) {}
};

} // namespace Fendle

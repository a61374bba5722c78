// The widget manager's input: mouse over, press, release, drag, capture, keys and window focus.
#include "tesk/_fendle/WidgetManager.h"

#include "tesk/_fendle/Widget.h"

namespace Fendle {

namespace {

// Turns the mouse, key and focus events of the window into calls on widgets. Presses and moves
// find their target through EnabledWidgetAt, which puts the capture widget before the hit search,
// and reach it in its own local coordinates. MousePosition, MouseDrag and RehupMouse keep
// mOverWidget in step with the pointer, while MouseDown and MouseUp keep mLastDownWidget and
// mDownButtons, which decide whether a move counts as a drag. Keys and the wheel go to
// mFocusWidget, apart from a tab character typed with control held.
constexpr int kTabKey = 9;
constexpr int kControlKey = 17;
// mLastDownButton values: left, right, middle.
constexpr int kDownLeft = 1;
constexpr int kDownRight = -1;
constexpr int kDownMiddle = 2;
constexpr int kMiddleClick = 3;

bool IsKeyCode(int key)
{
    // kKeyCount is 255, so codes 0 to 254 pass and 255 is refused; this keeps lookups inside
    // mKeyDown.
    return key >= 0 && key < WidgetManagerBase::kKeyCount;
}

} // namespace

int WidgetManager::ButtonBit(int clickCount)
{
    // The sign is tested first: -2 gives the right bit, 3 the middle bit, and 1 or 2 the left bit.
    if (clickCount < 0)
        return kRightButton;
    return clickCount == kMiddleClick ? kMiddleButton : kLeftButton;
}

void WidgetManager::EnterNotice(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mShowsFinger && !widget->mDisabled)
        widget->ShowFinger(true);
}

void WidgetManager::LeaveNotice(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    // mDisabled is not asked here, so a widget disabled after its finger was shown still has it
    // taken back.
    if (widget->mShowsFinger)
        widget->ShowFinger(false);
}

void WidgetManager::ClearOver()
{
    if (Widget* over = mOverWidget) {
        // Cleared before the notice, so a MouseLeave handler that calls back into the manager
        // cannot cause a second leave.
        mOverWidget = nullptr;
        LeaveNotice(over);
    }
}

void WidgetManager::MouseMove(int x, int y)
{
    mLastInputUpdate = mUpdateCount;
    if (mDownButtons != 0) {
        MouseDrag(x, y);
        return;
    }
    mMouseInWindow = true;
    MousePosition(x, y);
}

void WidgetManager::MousePosition(int x, int y)
{
    const int previousX = mLastMouseX;
    const int previousY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0, localY = 0;
    Widget* widget = EnabledWidgetAt(x, y, localX, localY);
    if (widget != mOverWidget) {
        ClearOver();
        mOverWidget = widget;
        if (widget != nullptr) {
            EnterNotice(widget);
            // A newly entered widget gets a move even if the pointer stood still, as when it
            // appears under the pointer.
            widget->MouseMove(localX, localY);
        }
    } else if (widget != nullptr && (x != previousX || y != previousY)) {
        // RehupMouse passes the last position in again; the comparison keeps a still pointer from
        // sending moves every frame.
        widget->MouseMove(localX, localY);
    }
}

void WidgetManager::MouseDown(int x, int y, int clickCount)
{
    mLastInputUpdate = mUpdateCount;
    const int bit = ButtonBit(clickCount);
    mHeldButtons |= bit;
    MousePosition(x, y);
    // The popup goes before the target is looked up, so a press outside it lands on what the
    // search finds without it.
    if (mPopupWidget != nullptr && !mPopupWidget->Contains(x, y))
        RemoveWidget(mPopupWidget);
    int localX = 0, localY = 0;
    Widget* widget = EnabledWidgetAt(x, y, localX, localY);
    // Set even when no widget was hit, so the moves that follow go to MouseDrag and start no
    // hover.
    mDownButtons |= bit;
    mLastDownButton = clickCount < 0 ? kDownRight : clickCount == kMiddleClick ? kDownMiddle : kDownLeft;
    mLastDownWidget = widget;
    if (widget == nullptr)
        return;
    mLastDownX = localX;
    mLastDownY = localY;
    // Focus moves first, so the widget's MouseDown handler already runs with it.
    if (widget->WantsFocus())
        SetFocus(widget);
    widget->mIsDown = true;
    widget->MouseDown(localX, localY, clickCount);
}

void WidgetManager::MouseUp(int x, int y, int clickCount)
{
    mLastInputUpdate = mUpdateCount;
    const int bit = ButtonBit(clickCount);
    mHeldButtons &= ~bit;
    Widget* pressed = mLastDownWidget;
    if (pressed != nullptr && (mDownButtons & bit) != 0) {
        mDownButtons &= ~bit;
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        pressed->mIsDown = false;
        int localX = 0, localY = 0;
        Widget* widget = EnabledWidgetAt(x, y, localX, localY);
        if (widget != nullptr) {
            widget->MouseUp(localX, localY, clickCount);
        } else {
            // With no enabled widget under the pointer the pressed one gets the release, possibly
            // outside its bounds: origin (100, 50) and release (90, 60) give (-10, 10).
            const TPoint<int> origin = pressed->GetAbsPos();
            pressed->MouseUp(x - origin.x, y - origin.y, clickCount);
        }
    }
    mDownButtons = 0;
}

void WidgetManager::MouseDrag(int x, int y)
{
    mLastInputUpdate = mUpdateCount;
    const int previousX = mLastMouseX;
    const int previousY = mLastMouseY;
    mMouseInWindow = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget)
        ClearOver();
    Widget* pressed = mLastDownWidget;
    if (pressed == nullptr)
        return;
    const TPoint<int> origin = pressed->GetAbsPos();
    // The last two arguments are the step since the previous position: from (10, 20) to (13, 18)
    // gives (3, -2).
    pressed->MouseDrag(x - origin.x, y - origin.y, x - previousX, y - previousY);
    // The drag handler may have removed or disabled the widget.
    if (mLastDownWidget != pressed)
        return;
    int localX = 0, localY = 0;
    Widget* widget = EnabledWidgetAt(x, y, localX, localY);
    // During a drag only the pressed widget can be hovered; it loses the hover off its area and
    // regains it on return.
    if (widget != pressed) {
        ClearOver();
    } else if (mOverWidget == nullptr) {
        mOverWidget = pressed;
        EnterNotice(pressed);
    }
}

void WidgetManager::MouseExit(int, int)
{
    mLastInputUpdate = mUpdateCount;
    mMouseInWindow = false;
    const bool heldOnPressed = mDownButtons != 0 && mLastDownWidget != nullptr;
    // The hover outlives the exit only while a press is under way and the hovered widget holds the
    // capture.
    if (mOverWidget != nullptr && (!heldOnPressed || mOverWidget != mCaptureWidget))
        ClearOver();
}

void WidgetManager::MouseWheel(int steps)
{
    mLastInputUpdate = mUpdateCount;
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(steps);
}

void WidgetManager::KeyChar(int character)
{
    mLastInputUpdate = mUpdateCount;
    // Control with tab goes to the default tab widget or, without one, nowhere; the focus widget
    // does not see it.
    if ((character & 0xFF) == kTabKey && mKeyDown[kControlKey]) {
        if (mDefaultTabWidget != nullptr)
            mDefaultTabWidget->KeyChar(kTabKey);
    } else if (mFocusWidget != nullptr) {
        mFocusWidget->KeyChar(character);
    }
}

void WidgetManager::KeyDown(int key)
{
    mLastInputUpdate = mUpdateCount;
    // A code outside the table is not recorded but still reaches the focus widget.
    if (IsKeyCode(key))
        mKeyDown[key] = 1;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
}

void WidgetManager::KeyUp(int key)
{
    mLastInputUpdate = mUpdateCount;
    if (IsKeyCode(key))
        mKeyDown[key] = 0;
    if (mFocusWidget != nullptr && !(key == kTabKey && mKeyDown[kControlKey]))
        mFocusWidget->KeyUp(key);
}

bool WidgetManager::IsKeyDown(int key) const
{
    return IsKeyCode(key) && mKeyDown[key] != 0;
}

void WidgetManager::ClearKeys()
{
    for (uint8_t& held : mKeyDown)
        held = 0;
}

void WidgetManager::SetCapture(Widget* widget)
{
    if (widget == mCaptureWidget)
        return;
    Widget* previous = mCaptureWidget;
    // The new holder is stored first, so LostMouseCapture already sees the change; null just
    // releases the capture.
    mCaptureWidget = widget;
    if (previous != nullptr)
        previous->LostMouseCapture();
}

void WidgetManager::RehupMouse()
{
    if (mLastDownWidget != nullptr) {
        // While a press is pending this can only take the hover away; giving it back is left to
        // MouseDrag.
        if (mOverWidget == nullptr)
            return;
        int localX = 0, localY = 0;
        if (EnabledWidgetAt(mLastMouseX, mLastMouseY, localX, localY) != mLastDownWidget)
            ClearOver();
        return;
    }
    if (mMouseInWindow)
        MousePosition(mLastMouseX, mLastMouseY);
}

void WidgetManager::ReleaseAllButtons()
{
    if (mLastDownWidget == nullptr || mDownButtons == 0)
        return;
    // Cleared before MouseExit, which would otherwise keep the hover of a capturing widget.
    mDownButtons = 0;
    mLastDownWidget = nullptr;
    MouseExit(mLastMouseX, mLastMouseY);
}

void WidgetManager::AppGotFocus()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus()
{
    if (!mHasFocus)
        return;
    mHeldButtons = 0;
    // Runs while mFocusWidget is still set, so it hears the releases before LostFocus. The order
    // is ascending: tab (9) goes while control (17) still counts as held, so KeyUp withholds that
    // release.
    for (int key = 0; key < kKeyCount; ++key)
        if (mKeyDown[key])
            KeyUp(key);
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

} // namespace Fendle

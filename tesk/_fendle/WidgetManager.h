// Fendle::WidgetManager: the root of the widget tree, where mouse and keyboard input enter it.
#pragma once

#include <climits>
#include <cstdint>

#include "tesk/_fendle/WidgetContainer.h"
#include "tesk/_fendle/WidgetManagerBase.h"
#include "tesk/core/vector.h"

namespace Fendle {

// Joins two roles: the root container of the widgets and the object the window layer talks to.
// Input, screen mapping and frame calls arrive through the WidgetManagerBase overrides, while the
// container overrides add the manager's own bookkeeping when a widget is removed, disabled or
// focused. Both sides meet in raw pointers to the capture, focus, pressed, hovered and modal
// widgets. These hold no reference, so they have to be cleared before their widget is destroyed;
// DisableWidget does this for all five.
class WidgetManager : public WidgetContainer, public WidgetManagerBase {
public:
    // Button bits of the click-count convention (1, 2 left; negative right; 3 middle).
    static int ButtonBit(int clickCount);

    struct DeferredOverlay
    {
        Widget* widget = nullptr;
        int32_t priority = 0;
    };

    WidgetManager();
    ~WidgetManager() override;

    // Container operations.
    void RemoveWidget(Widget* widget) override;
    void DisableWidget(Widget* widget) override;
    void SetFocus(Widget* widget) override;
    bool Command(const char* text, Widget* sender) override;
    bool Notify(Widget* sender, int kind, int detail, void* data) override;
    void MarkAllDirty() override;
    void VisitAll() override;

    // Screen mapping.
    void SetScreenMapping(const TRect<int>& logical, const TRect<int>& window) override;
    void WindowToLogical(int& x, int& y) const override;
    TRect<int> WindowRect() const override { return mWindowRect; }

    // Hit tests.
    uint32_t GetWidgetFlags() const;
    void InitModalFlags(ModalFlags& flags) const;
    Widget* GetAnyWidgetAt(int x, int y, int& localX, int& localY);
    Widget* GetWidgetAt(int x, int y, int& localX, int& localY);

    // Input.
    void MouseMove(int x, int y) override;
    void MousePosition(int x, int y);
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y);
    void MouseExit(int x, int y) override;
    void MouseWheel(int steps) override;
    void KeyChar(int character) override;
    void KeyDown(int key) override;
    void KeyUp(int key) override;
    bool IsKeyDown(int key) const override;
    void ClearKeys() override;
    void SetCapture(Widget* widget);
    void RehupMouse() override;
    void ReleaseAllButtons() override;
    int DownButtons() const override { return mDownButtons; }
    int LastMouseX() const override { return mLastMouseX; }
    int LastMouseY() const override { return mLastMouseY; }
    int LastDownX() const override { return mLastDownX; }
    int LastDownY() const override { return mLastDownY; }
    void AppGotFocus() override;
    void AppLostFocus() override;

    // Frame.
    void UpdateFrame() override;
    void UpdateFrameF(float hundredths) override;
    void DrawScreen(Graphics& graphics) override;
    // Draws pending overlays below `bound`, lowest priority first.
    void FlushDeferredOverlays(int32_t bound);

    // Gets the tab character in place of the focus widget while control is held.
    Widget* mDefaultTabWidget = nullptr;
    // Set by DrawScreen for the length of its pass and null again after it; it points at the
    // caller's object.
    Graphics* mCurrentGraphics = nullptr;
    Widget* mPopupWidget = nullptr;
    tesk::vector<DeferredOverlay> mDeferredOverlays;
    // INT_MAX also stands for nothing pending.
    int32_t mMinDeferredPriority = INT_MAX;
    // Starts true, so an AppGotFocus with no AppLostFocus before it does nothing.
    bool mHasFocus = true;
    Widget* mCaptureWidget = nullptr;
    Widget* mFocusWidget = nullptr;
    Widget* mLastDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    // Matched against the children of each level in turn; siblings beneath it get the below-modal
    // masks.
    Widget* mModalWidget = nullptr;
    // This pair changes mWidgetFlags only while mHasFocus is false.
    uint32_t mLostFocusFlagsAdd = 0;
    uint32_t mLostFocusFlagsRemove = 0;
    uint32_t mBelowModalFlagsAdd = 0;
    uint32_t mBelowModalFlagsRemove = 0;
    TRect<int> mLogicalRect;
    TRect<int> mWindowRect;
    // False after MouseExit, which stops RehupMouse from starting a hover until the pointer comes
    // back.
    bool mMouseInWindow = false;
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    int32_t mLastDownX = 0;
    int32_t mLastDownY = 0;
    int32_t mDownButtons = 0;
    // Follows presses and releases by bit and is zeroed by AppLostFocus; ReleaseAllButtons leaves
    // it alone.
    int32_t mHeldButtons = 0;
    // An mUpdateCount value, not a clock time.
    int32_t mLastInputUpdate = 0;
    uint8_t mKeyDown[kKeyCount] = {};
    // Not a ButtonBit value: a middle press stores 2 here but sets bit 4 in mDownButtons.
    int32_t mLastDownButton = 0;
    uint32_t mWidgetFlags = kWidgetUpdate | kWidgetDraw | kWidgetClip | kWidgetMouse | kWidgetNoEffect;

private:
    Widget* HitSearch(WidgetContainer& container, int x, int y, uint32_t flags, int& localX, int& localY);
    // GetWidgetAt with a disabled widget counting as none.
    Widget* EnabledWidgetAt(int x, int y, int& localX, int& localY);
    void EnterNotice(Widget* widget);
    void LeaveNotice(Widget* widget);
    void ClearOver();
    void SyntheticReleases(Widget* widget, int buttons);
};

} // namespace Fendle

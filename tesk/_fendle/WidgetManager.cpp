// The widget manager: the tree's root, screen mapping, hit search, focus and the frame passes.
#include "tesk/_fendle/WidgetManager.h"

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/core/Debug.h"

namespace Fendle {

// Runs the root of the widget tree: it finds the widget under a point, moves the focus, takes
// removed or disabled widgets out of the input state and drives the update and draw passes.
// HitSearch descends from the topmost child with flags adjusted at each level, and GetWidgetAt
// lets the capture widget bypass it. The frame passes start from InitModalFlags, which splits the
// children into those below the modal widget and the rest. UpdateFrame ends by renewing the hover
// while no button is down.
WidgetManager::WidgetManager()
{
    mManager = this;
}

WidgetManager::~WidgetManager()
{
    // Children leave while the manager is whole, so their detaching reaches it.
    while (Widget* child = BottomChild())
        RemoveWidget(child);
    mManager = nullptr;
}

void WidgetManager::RemoveWidget(Widget* widget)
{
    // Dropped here without a LostMouseCapture call, unlike in DisableWidget.
    if (widget != nullptr && mCaptureWidget == widget)
        mCaptureWidget = nullptr;
    WidgetContainer::RemoveWidget(widget);
}

void WidgetManager::DisableWidget(Widget* widget)
{
    if (widget == nullptr)
        return;
    // Each pointer is cleared before its callback, so a handler that re-enters the manager no
    // longer finds the widget there. The widget's own mDisabled is not set here.
    if (mCaptureWidget == widget) {
        mCaptureWidget = nullptr;
        widget->LostMouseCapture();
    }
    if (mOverWidget == widget) {
        mOverWidget = nullptr;
        LeaveNotice(widget);
    }
    if (mLastDownWidget == widget) {
        // Saved first, because the releases below need to know which buttons were down.
        const int buttons = mDownButtons;
        mLastDownWidget = nullptr;
        SyntheticReleases(widget, buttons);
        mDownButtons = 0;
    }
    if (mFocusWidget == widget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (mModalWidget == widget)
        mModalWidget = nullptr;
}

void WidgetManager::SyntheticReleases(Widget* widget, int buttons)
{
    static const struct {
        int bit;
        int clickCount;
    } kReleases[] = {{kLeftButton, 1}, {kRightButton, -1}, {kMiddleButton, 3}};
    // Taken once, so all releases share one origin even if a handler moves the widget. Buttons 5,
    // left 1 plus middle 4, send click counts 1 and 3.
    const TPoint<int> origin = widget->GetAbsPos();
    for (const auto& release : kReleases) {
        if ((buttons & release.bit) == 0)
            continue;
        widget->mIsDown = false;
        widget->MouseUp(mLastMouseX - origin.x, mLastMouseY - origin.y, release.clickCount);
    }
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
    // A widget that is not under this manager cannot take the focus; asking for one leaves nobody
    // focused.
    if (widget != nullptr && widget->mManager == this) {
        mFocusWidget = widget;
        // While the application is inactive the widget is only remembered, and AppGotFocus tells
        // it later.
        if (mHasFocus)
            widget->GotFocus();
    } else {
        mFocusWidget = nullptr;
    }
}

bool WidgetManager::Command(const char* text, Widget* sender)
{
    FendleAppBase* app = FendleAppBase::Instance();
    return app != nullptr && app->PostCommand(text, sender);
}

bool WidgetManager::Notify(Widget*, int, int, void*)
{
    // Notifications are answered inside the tree; one that rises this far has no receiver.
    TESK_ASSERT(false);
    return true;
}

void WidgetManager::MarkAllDirty()
{
    WidgetContainer::MarkAllDirty();
}

void WidgetManager::VisitAll()
{
    WidgetContainer::VisitAll();
}

void WidgetManager::SetScreenMapping(const TRect<int>& logical, const TRect<int>& window)
{
    // The margin before the logical rectangle is counted on both sides: x 80 and width 640 give a
    // root 800 wide.
    mWidth = logical.mWidth + 2 * logical.mX;
    mHeight = logical.mHeight + 2 * logical.mY;
    mLogicalRect = logical;
    mWindowRect = window;
}

void WidgetManager::WindowToLogical(int& x, int& y) const
{
    const TRect<int>& l = mLogicalRect;
    const TRect<int>& w = mWindowRect;
    // An empty window rectangle (minimised, or no mapping yet) leaves the point as it is.
    if (w.mWidth <= 0 || w.mHeight <= 0)
        return;
    // Scales with rounding up, so both edges meet: for a window 1600 wide and a logical width of
    // 800, both starting at 0, pixel 0 gives 0, pixel 1 gives 1 and pixel 1599 gives 799.
    x = l.mX + ((x - w.mX) * (l.mWidth - 1) + w.mWidth - 1) / w.mWidth;
    y = l.mY + ((y - w.mY) * (l.mHeight - 1) + w.mHeight - 1) / w.mHeight;
}

uint32_t WidgetManager::GetWidgetFlags() const
{
    if (mHasFocus)
        return mWidgetFlags;
    // Adding comes before removing, so a bit in both masks ends up off.
    return (mWidgetFlags | mLostFocusFlagsAdd) & ~mLostFocusFlagsRemove;
}

void WidgetManager::InitModalFlags(ModalFlags& flags) const
{
    // Without a modal widget everything counts as over it from the start; otherwise DrawScreen
    // switches this on when its walk reaches the modal child.
    flags.isOverModal = mModalWidget == nullptr;
    flags.flags = GetWidgetFlags();
    flags.underModalFlags = (flags.flags | mBelowModalFlagsAdd) & ~mBelowModalFlagsRemove;
}

Widget* WidgetManager::HitSearch(WidgetContainer& container, int x, int y, uint32_t flags, int& localX,
                                 int& localY)
{
    // The recursive call applies a child's modifiers a second time, which changes nothing, since
    // adding and removing the same bits again gives the same flags.
    flags = container.ApplyModifiers(flags);
    bool belowModal = false;
    for (Widget* child = container.TopChild(); child != nullptr; child = WidgetContainer::ChildBelow(child)) {
        uint32_t childFlags = child->ApplyModifiers(flags);
        if (belowModal)
            childFlags = (childFlags | mBelowModalFlagsAdd) & ~mBelowModalFlagsRemove;
        // A child that is hidden or lacks the mouse bit takes its whole subtree out of the search.
        if ((childFlags & kWidgetMouse) && child->mVisible) {
            const int innerX = x - child->mX;
            const int innerY = y - child->mY;
            // Descendants are asked before the child's own bounds are tested, so one that reaches
            // outside its parent can still be hit.
            if (Widget* found = HitSearch(*child, innerX, innerY, childFlags, localX, localY))
                return found;
            // The inset rectangle is tested in the container's coordinates, IsPointVisible in the
            // child's own.
            if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) &&
                child->IsPointVisible(innerX, innerY)) {
                localX = innerX;
                localY = innerY;
                return child;
            }
        }
        // Set after the modal child was searched, so only the siblings beneath it, with their
        // subtrees, get the below-modal flags.
        if (child == mModalWidget)
            belowModal = true;
    }
    return nullptr;
}

Widget* WidgetManager::GetAnyWidgetAt(int x, int y, int& localX, int& localY)
{
    return HitSearch(*this, x, y, GetWidgetFlags(), localX, localY);
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int& localX, int& localY)
{
    if (mCaptureWidget == nullptr)
        return GetAnyWidgetAt(x, y, localX, localY);
    // The capture widget answers for every point, so the local position can be negative or beyond
    // its size.
    const TPoint<int> origin = mCaptureWidget->GetAbsPos();
    localX = x - origin.x;
    localY = y - origin.y;
    return mCaptureWidget;
}

Widget* WidgetManager::EnabledWidgetAt(int x, int y, int& localX, int& localY)
{
    Widget* widget = GetWidgetAt(x, y, localX, localY);
    // A disabled widget still blocks what lies under it: the answer is null, not the next widget
    // down.
    return widget != nullptr && !widget->mDisabled ? widget : nullptr;
}

void WidgetManager::UpdateFrame()
{
    ModalFlags flags;
    InitModalFlags(flags);
    ++mUpdateCount;
    mLastManagerUpdate = mUpdateCount;
    UpdateAll(flags);
    // What lies under a still pointer changes as widgets come and go or stop taking the mouse
    // (a remark passed, an overlay ended, a level shown): the widget under it is found again
    // every frame, so its hover and its cursor answer at once, not at the next move.
    if (mDownButtons == 0)
        RehupMouse();
}

void WidgetManager::UpdateFrameF(float hundredths)
{
    ModalFlags flags;
    InitModalFlags(flags);
    UpdateFAll(flags, hundredths);
}

void WidgetManager::DrawScreen(Graphics& graphics)
{
    ModalFlags flags;
    InitModalFlags(flags);
    mMinDeferredPriority = INT_MAX;
    mDeferredOverlays.clear();
    mCurrentGraphics = &graphics;
    for (ChildWalk walk(*this); Widget* child = walk.Current(); walk.Advance()) {
        if (!child->mVisible)
            continue;
        // Holds a reference, since drawing may remove the child and mDirty is written afterwards.
        boost::intrusive_ptr<Widget> keep(child);
        // Switched before DrawAll, so the modal widget itself already counts as over modal.
        if (child == mModalWidget)
            flags.isOverModal = true;
        Graphics childGraphics(graphics);
        child->DrawAll(flags, childGraphics);
        child->mDirty = false;
    }
    FlushDeferredOverlays(INT_MAX);
    mCurrentGraphics = nullptr;
}

void WidgetManager::FlushDeferredOverlays(int32_t bound)
{
    int32_t lowest = INT_MAX;
    bool found = false;
    for (const DeferredOverlay& overlay : mDeferredOverlays) {
        // Entries without a widget are passed over. The separate found flag lets an entry of
        // priority INT_MAX be told from an empty queue.
        if (overlay.widget != nullptr && (!found || overlay.priority < lowest)) {
            lowest = overlay.priority;
            found = true;
        }
    }
    mMinDeferredPriority = lowest;
    if (!found) {
        mDeferredOverlays.clear();
        return;
    }
    // The bound is exclusive: with a lowest priority of 5, bound 5 returns here and leaves the
    // queue alone, bound 6 goes on.
    if (lowest >= bound)
        return;
    // No operation queues overlays, so an entry here means the queue was corrupted.
    TESK_RTNEVER("deferred overlay at priority " << lowest);
    mDeferredOverlays.clear();
    mMinDeferredPriority = INT_MAX;
}

} // namespace Fendle

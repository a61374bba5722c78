// The widget base: visibility, enabling, colours, geometry, focus and the input hooks.
#include "tesk/_fendle/Widget.h"

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/render/Transform2D.h"

namespace Fendle {

namespace {

// Cursor slots ShowFinger chooses: the arrow and the hand.
constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;
constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;
// Click counts of the manager: 3 is the middle button, negative counts the right one.
constexpr int kMiddleClick = 3;

// Splits the manager's signed click count into a button and a positive count: 2 becomes left with
// 2, -2 becomes right with 2, and 3 becomes middle with 1, so three left clicks cannot be
// expressed.
void MapClickCount(int clickCount, int& button, int& count)
{
    if (clickCount == kMiddleClick) {
        button = Widget::kButtonMiddle;
        count = 1;
    } else if (clickCount < 0) {
        button = Widget::kButtonRight;
        count = -clickCount;
    } else {
        button = Widget::kButtonLeft;
        count = clickCount;
    }
}

} // namespace

Widget::Widget(int id) : mId(id) {}

Widget::~Widget()
{
    if (mParent != nullptr) {
        // The parent's reference goes with the removal; the object is already on its way
        // out, so that release must not destroy it a second time.
        intrusive_ptr_add_ref(this);
        mParent->RemoveWidget(this);
    }
}

void Widget::Update()
{
    ++mUpdateCount;
}

void Widget::OrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (visible == mVisible)
        return;
    mVisible = visible;
    // Hiding uncovers whatever lies beneath, so it needs the full marking that also looks at lower
    // siblings; showing needs only the ordinary one.
    if (visible)
        MarkDirtySelf();
    else
        MarkDirtyFullSelf();
    if (mManager != nullptr)
        mManager->RehupMouse();
}

// Replaces the whole table from four bytes per colour, so `bytes` must hold 4 * count bytes.
// Entries past kMaxColors are read but dropped by SetColor, and a count of 0 leaves the table
// empty.
void Widget::SetColorsRGBA(const uint8_t* bytes, int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i, bytes += 4)
        SetColor(i, Ovek::Color(bytes[0], bytes[1], bytes[2], bytes[3]));
    MarkDirtySelf();
}

void Widget::SetColorsRGB(const uint8_t* bytes, int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i, bytes += 3)
        SetColor(i, Ovek::Color(bytes[0], bytes[1], bytes[2], 255));
    MarkDirtySelf();
}

void Widget::SetColor(int index, const Ovek::Color& color)
{
    if (index < 0 || index >= kMaxColors)
        return;
    // Fills the gap below a new index with opaque black. Setting index 3 in an empty table makes
    // entries 0 to 2 exist too, so GetColorOr then returns black for them and not the fallback.
    while (mColors.size() <= static_cast<size_t>(index))
        mColors.push_back(Ovek::kOpaqueBlack);
    mColors[index] = color;
    MarkDirtySelf();
}

Ovek::Color Widget::GetColorOr(int index, const Ovek::Color& fallback) const
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return fallback;
    return mColors[index];
}

// The reference can point into mColors, so do not keep it across a call that changes the table.
const Ovek::Color& Widget::GetColor(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mColors.size())
        return Ovek::kOpaqueBlack;
    return mColors[index];
}

bool Widget::SetText(const nstd::string&, int)
{
    return false;
}

// Disabling reports to the manager. Enabling replays the last mouse position if it lies inside the
// widget, so that a pointer already resting there is noticed without having to move.
void Widget::SetDisabled(bool disabled)
{
    if (disabled == mDisabled)
        return;
    mDisabled = disabled;
    if (disabled && mManager != nullptr)
        mManager->DisableWidget(this);
    MarkDirtySelf();
    if (disabled || mManager == nullptr)
        return;
    // The manager's last mouse position, taken into the parent's space.
    TPoint<int> origin = mParent != nullptr ? mParent->GetAbsPos() : TPoint<int>();
    if (Contains(mManager->mLastMouseX - origin.x, mManager->mLastMouseY - origin.y))
        mManager->MousePosition(mManager->mLastMouseX, mManager->mLastMouseY);
}

void Widget::ShowFinger(bool show)
{
    if (mManager == nullptr)
        return;
    FendleAppBase* app = FendleAppBase::Instance();
    if (app == nullptr)
        return;
    app->SetCursorIndex(show ? kHandCursor : kArrowCursor);
    app->UpdateCursor();
}

void Widget::ResizeRect(const TRect<int>& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    // The old place must be marked before the fields change, because MarkDirtyFull works from the
    // child's current rectangle.
    MarkDirtyFullSelf();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    MarkDirtySelf();
    if (mManager != nullptr)
        mManager->RehupMouse();
}

// Goes through the virtual Resize, so an override of that sees moves as well.
void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::WantsFocus()
{
    return mWantsFocus;
}

// The base drops the priority and forwards, so a widget that does not care about it overrides the
// one-argument form only.
void Widget::DrawOverlay(Graphics& graphics, int)
{
    DrawOverlay(graphics);
}

void Widget::DrawOverlay(Graphics&) {}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(int) {}

void Widget::KeyDown(int key)
{
    if (key != kTabKey || mManager == nullptr)
        return;
    // Tab follows mTabNext and Shift+Tab follows mTabPrev; a null link leaves the focus where it
    // is.
    Widget* next = mManager->IsKeyDown(kShiftKey) ? mTabPrev : mTabNext;
    if (next != nullptr)
        mManager->SetFocus(next);
}

void Widget::KeyUp(int) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseDown(int, int, int, int) {}

// Adapter from the signed click count to the four-argument form, which is the one to override for
// button and count.
void Widget::MouseDown(int x, int y, int clickCount)
{
    int button = 0, count = 0;
    MapClickCount(clickCount, button, count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int, int, int, int) {}

// Calls both other forms, the plain one first, so a widget that overrides both gets two calls for
// one release.
void Widget::MouseUp(int x, int y, int clickCount)
{
    MouseUp(x, y);
    int button = 0, count = 0;
    MapClickCount(clickCount, button, count);
    MouseUp(x, y, button, count);
}

void Widget::MouseUp(int, int) {}
void Widget::MouseDrag(int, int, int, int) {}
void Widget::MouseWheel(int) {}

bool Widget::IsPointVisible(int, int)
{
    return true;
}

void Widget::MarkDirtySelf()
{
    if (mParent != nullptr)
        mParent->MarkDirty(this);
    else
        mDirty = true;
}

void Widget::MarkDirtyFullSelf()
{
    if (mParent != nullptr)
        mParent->MarkDirtyFull(this);
    else
        mDirty = true;
}

void Widget::TakeMouseCapture()
{
    if (mManager != nullptr)
        mManager->SetCapture(this);
}

void Widget::DropMouseCapture()
{
    // Only the current holder may clear the capture; a widget that has already lost it must not
    // take it from the next one. LostMouseCapture is not called on this path.
    if (mManager != nullptr && mManager->mCaptureWidget == this)
        mManager->mCaptureWidget = nullptr;
}

void Widget::LostMouseCapture() {}

// Takes a point in the parent's space. The right and bottom edges are outside: with mX 10 and
// mWidth 5, x from 10 to 14 counts, and a width of 0 contains nothing.
bool Widget::Contains(int x, int y) const
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

// The result is in the parent's space: mX 10, mWidth 100 and insets of 5 left and 15 right give x
// 15 and width 80.
TRect<int> Widget::GetInsetRect() const
{
    return TRect<int>(mX + mInsetLeft, mY + mInsetTop, mWidth - mInsetLeft - mInsetRight,
                      mHeight - mInsetTop - mInsetBottom);
}

void Widget::DrawLabel(Graphics& graphics, const nstd::string& text, const Ovek::Color& color, int flags)
{
    // Text flags: 1 left, 2 right, neither centre.
    int x = mWidth / 2;
    // The anchor follows the alignment: for a width of 100 it is 50 when centred, 100 for right
    // and 0 for left. Right wins if both bits are set.
    if (flags & 2)
        x = mWidth;
    else if (flags & 1)
        x = 0;
    graphics.DrawTextBlock(text.c_str(), static_cast<int>(text.size()), x, 0, color, flags, mWidth,
                           Transform2D(), -1);
}

} // namespace Fendle

// The scroll bar: value kept in range, thumb size and place, paging and arrow repeats, drawing.
#include "tesk/_fendle/ScrollbarWidget.h"

#include <algorithm>

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ScrollListener.h"
#include "tesk/_fendle/ScrollbuttonWidget.h"

namespace Fendle {
namespace {

// Ids of the arrow buttons: toward smaller values, toward larger values.
constexpr int kUpButtonId = 0;
// ArrowStep treats only id 0 as a step back, so this value moves the bar forward.
constexpr int kDownButtonId = -1;
// Floor for the proportional size: a track of 100 with page 10 and maximum 1000 would give a thumb
// of 1, and gets 8.
constexpr int kMinThumbSize = 8;
// Holding starts repeating after 25 updates; paging then repeats every 5 (the counter
// goes back to 20), arrows on every update (the counter stays at 24).
constexpr int kRepeatDelay = 25;
constexpr int kPageRepeatRestart = 20;
constexpr int kArrowRepeatHold = 24;
const Ovek::Color kFace(212, 212, 212, 255);
const Ovek::Color kTrack(232, 232, 232, 255);
const Ovek::Color kTrackPaging(48, 48, 48, 255);

} // namespace

// The bar is the listener of both buttons, so their presses come back to ButtonPress and
// ButtonDownTick. Range and page start at 0, so everything starts disabled until ClampValue sees a
// maximum above the page size.
ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener) : Widget(id), mScrollListener(listener)
{
    mUpButton = new ScrollbuttonWidget(kUpButtonId, this, ScrollbuttonWidget::kArrowByButton);
    mDownButton = new ScrollbuttonWidget(kDownButtonId, this, ScrollbuttonWidget::kArrowByButton);
    mUpButton->SetDisabled(true);
    mDownButton->SetDisabled(true);
    AddWidget(mUpButton);
    AddWidget(mDownButton);
    SetDisabled(true);
}

// Bar and buttons change together because ClampValue looks only at the bar's own flag to decide
// whether a change is needed.
void ScrollbarWidget::SetDisabledAll(bool disabled)
{
    SetDisabled(disabled);
    mUpButton->SetDisabled(disabled);
    mDownButton->SetDisabled(disabled);
}

void ScrollbarWidget::SetVisibleAll(bool visible)
{
    SetVisible(visible);
    mUpButton->SetVisible(visible);
    mDownButton->SetVisible(visible);
}

int ScrollbarWidget::UpButtonLength() const
{
    return mUpButton->mWidth;
}

// Hides the bar at once; the next ClampValue shows it again if the maximum exceeds the page.
// Passing false leaves the visibility as it is.
void ScrollbarWidget::SetInvisIfNoScroll(bool invisible)
{
    mInvisIfNoScroll = invisible;
    if (invisible)
        SetVisibleAll(false);
}

// Shrinking the range can move the value: with page 20 and value 80, a maximum of 60 pulls it to
// 40, and ClampValue tells the listener.
void ScrollbarWidget::SetMaxValue(float value)
{
    mMaxValue = value;
    ClampValue();
    MarkDirtySelf();
}

void ScrollbarWidget::SetPageSize(float value)
{
    mPageSize = value;
    ClampValue();
    MarkDirtySelf();
}

// The listener hears the value after clamping, even when it equals the old one.
void ScrollbarWidget::SetValue(float value)
{
    mValue = value;
    ClampValue();
    if (mScrollListener != nullptr)
        mScrollListener->ScrollPosition(mId, mValue);
    MarkDirtySelf();
}

// Only flags change here; the buttons are placed by Resize, so that has to run afterwards for the
// new axis to show.
void ScrollbarWidget::SetHorizontal(bool horizontal)
{
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

bool ScrollbarWidget::AtBottom()
{
    // The tolerance of 1 accepts fractional values near the end: maximum 100, page 20 and value 79
    // count as bottom. So does a range shorter than the page.
    return mMaxValue - mPageSize - mValue <= 1;
}

void ScrollbarWidget::GoToBottom()
{
    SetValue(mMaxValue - mPageSize);
}

void ScrollbarWidget::DrawThumb(Graphics& g, int x, int y, int w, int h)
{
    g.SetColor(kFace);
    g.FillRect(x, y, w, h);
    ScrollbuttonWidget::DrawBevel(g, x, y, w, h);
}

int ScrollbarWidget::GetTrackSize()
{
    return (mHorizontal ? mWidth : mHeight) - 2 * UpButtonLength();
}

int ScrollbarWidget::GetThumbSize()
{
    // Nothing to scroll through: no thumb (this also keeps an empty range from dividing).
    if (mMaxValue < mPageSize || mMaxValue <= 0)
        return 0;
    // The thumb takes the page's share of the track, rounded: track 168, page 25 and maximum 100
    // give 42.
    return std::max(int(float(GetTrackSize()) * mPageSize / mMaxValue + 0.5f), kMinThumbSize);
}

int ScrollbarWidget::GetThumbPosition()
{
    // A range no longer than the page leaves the thumb at the start, without dividing by 0.
    if (mMaxValue - mPageSize <= 0)
        return UpButtonLength();
    const float free = float(GetTrackSize() - GetThumbSize());
    // Scales the value to the room the thumb can move in: track 168, thumb 42, value 30 of 75 and
    // a button of 16 give 50 + 16 = 66.
    return int(free * mValue / (mMaxValue - mPageSize) + 0.5f) + UpButtonLength();
}

void ScrollbarWidget::ClampValue()
{
    const float old = mValue;
    // The upper limit goes first, since it is negative when the page exceeds the maximum; the test
    // against 0 then has the last word.
    if (mValue > mMaxValue - mPageSize)
        mValue = mMaxValue - mPageSize;
    if (mValue < 0)
        mValue = 0;
    const bool scrollable = mMaxValue > mPageSize;
    // Equal flags contradict each other, as a scrollable bar should be enabled. A bar disabled by
    // other code is therefore enabled again here while it can scroll.
    if (mDisabled == scrollable)
        SetDisabledAll(!scrollable);
    if (mInvisIfNoScroll && mVisible != scrollable)
        SetVisibleAll(scrollable);
    if (mValue != old && mScrollListener != nullptr)
        mScrollListener->ScrollPosition(mId, mValue);
}

// The inverse of GetThumbPosition. Positions beyond the track need no check, because SetValue
// clamps the result.
void ScrollbarWidget::SetThumbPosition(int position)
{
    const int free = GetTrackSize() - GetThumbSize();
    // A thumb that fills its track has nowhere to go.
    if (free <= 0) {
        SetValue(0);
        return;
    }
    SetValue((mMaxValue - mPageSize) * float(position - UpButtonLength()) / float(free));
}

int ScrollbarWidget::ThumbCompare(int x, int y)
{
    const int along = mHorizontal ? x : y;
    const int position = GetThumbPosition();
    if (along < position)
        return -1;
    // The end is exclusive: a thumb of 42 at 66 covers 66 to 107.
    if (along >= position + GetThumbSize())
        return 1;
    return 0;
}

// The buttons are squares as wide as the bar is thick, which is why UpButtonLength can use mWidth
// on either axis.
void ScrollbarWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mHorizontal) {
        mUpButton->Resize(0, 0, height, height);
        mDownButton->Resize(width - height, 0, height, height);
    } else {
        mUpButton->Resize(0, 0, width, width);
        mDownButton->Resize(0, height - width, width, width);
    }
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mPageMode == kPageNone)
        return;
    const int wanted = mPageMode == kPageBack ? -1 : 1;
    // Tested before counting, so paging also ends once the thumb has passed the mouse.
    if (ThumbCompare(mLastX, mLastY) != wanted) {
        // The thumb reached the mouse.
        mPageMode = kPageNone;
        MarkDirtySelf();
        return;
    }
    if (++mPageTicks >= kRepeatDelay) {
        SetValue(mValue + float(wanted) * mPageSize);
        mPageTicks = kPageRepeatRestart;
    }
}

void ScrollbarWidget::Draw(Graphics& g)
{
    const int thumb = GetThumbSize();
    const int position = GetThumbPosition();
    const int length = mHorizontal ? mWidth : mHeight;
    const int across = mHorizontal ? mHeight : mWidth;
    // Maps a stretch along the bar to a rectangle, so the drawing below is written once for both
    // directions.
    auto rect = [&](int start, int size) {
        return mHorizontal ? TRect<int>(start, 0, size, across) : TRect<int>(0, start, across, size);
    };
    // Starts at 0 and not after the button, so the two track parts and the thumb together cover
    // the bar's whole length.
    const TRect<int> before = rect(0, position);
    const TRect<int> thumbRect = rect(position, thumb);
    const TRect<int> after = rect(position + thumb, length - position - thumb);
    g.SetColor(mPageMode == kPageBack ? kTrackPaging : kTrack);
    g.FillRect(before.mX, before.mY, before.mWidth, before.mHeight);
    if (thumb > 0)
        DrawThumb(g, thumbRect.mX, thumbRect.mY, thumbRect.mWidth, thumbRect.mHeight);
    g.SetColor(mPageMode == kPageForward ? kTrackPaging : kTrack);
    g.FillRect(after.mX, after.mY, after.mWidth, after.mHeight);
}

void ScrollbarWidget::MouseDown(int x, int y, int button, int count)
{
    if (!mDisabled) {
        switch (ThumbCompare(x, y)) {
        case -1:
            // The first page moves at once; Update repeats it only after the delay, counted from
            // the reset below.
            SetValue(mValue - mPageSize);
            mPageMode = kPageBack;
            mPageTicks = 0;
            break;
        case 1:
            SetValue(mValue + mPageSize);
            mPageMode = kPageForward;
            mPageTicks = 0;
            break;
        default:
            mPressedOnThumb = true;
            // Kept with the press point so that a drag moves the thumb by the mouse's offset and
            // it doesn't jump to the mouse.
            mThumbDownPos = GetThumbPosition();
            mDownX = x;
            mDownY = y;
            break;
        }
    }
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::MouseUp(int x, int y, int button, int count)
{
    mPageMode = kPageNone;
    mPressedOnThumb = false;
    MarkDirtySelf();
}

void ScrollbarWidget::MouseDrag(int x, int y, int dx, int dy)
{
    // Uses the distance from the press, not dx and dy, so rounding doesn't add up: thumb at 66,
    // pressed at 80, dragged to 90 gives 76.
    if (mPressedOnThumb)
        SetThumbPosition(mThumbDownPos + (mHorizontal ? x - mDownX : y - mDownY));
    // Update compares these with the thumb, so paging follows a mouse that moves while held.
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::ButtonPress(int id)
{
    // Without this reset, a counter left at 24 by an earlier hold would make the next one repeat
    // on its first tick.
    mArrowTicks = 0;
    SetValue(mValue + ArrowStep(id));
}

void ScrollbarWidget::ButtonDownTick(int id)
{
    if (++mArrowTicks < kRepeatDelay)
        return;
    mArrowTicks = kArrowRepeatHold;
    SetValue(mValue + ArrowStep(id));
}

} // namespace Fendle

// The list widget: items kept in order, highlight under the mouse, the scroll bar's value, wrapped drawing.
#include "tesk/_fendle/ListWidget.h"

#include <algorithm>
#include <cstring>

#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ListListener.h"
#include "tesk/_fendle/ScrollbarWidget.h"

namespace Fendle {
namespace {

// Text keeps 4 pixels from every edge; a visible bar takes its width plus 4 on its side.
constexpr int kMargin = 4;
// Line height without a font.
constexpr int kFallbackLineHeight = 8;
// Text flows around at most this many widgets laid over the list, each kept 2 pixels off.
constexpr int kMaxCovers = 6;
constexpr int kCoverGap = 2;
// One wheel event scrolls this many items, whatever its step count.
constexpr float kWheelItems = 5.0f;
// Text flags: top, and left, centre or right.
constexpr int kTopFlag = 4;
constexpr int kLeftFlag = 1;
constexpr int kRightFlag = 2;
constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;

// One order object is shared by all lists that set none of their own. Being static, it outlives
// the raw pointer a list keeps in mCompare.
const ListWidget::Compare& DefaultCompare()
{
    static const ListWidget::Compare compare;
    return compare;
}

} // namespace

// What one draw pass shares between its rows.
struct ListWidget::Layout
{
    int lineHeight = 0;
    int offset = 0;
    int left = kMargin;
    int right = kMargin;
    int textLeft = kMargin;  // after the icon's square
    TRect<int> barClip;
    int fit = 1;
    int drawnLines = 0;
    // Top of the next text line in list coordinates. DrawItem moves it on after each line, so a
    // wrapped item pushes down the ones after it.
    int y = 0;
    // Relative to the text area, not to the list: CollectCovers subtracts the area's corner and
    // DrawItem adds the margins back.
    TRect<int> covers[kMaxCovers];
    int coverCount = 0;
};

// Compares raw bytes over the common length, then lets the shorter text go first: "Zoo" sorts
// before "ant" because upper case has smaller byte values, and "ab" before "abc" because 2 - 3 is
// negative.
int ListWidget::Compare::compare(const ListWidget& list, int i, int j) const
{
    const nstd::string& a = list.mItems[size_t(i)].mText;
    const nstd::string& b = list.mItems[size_t(j)].mText;
    const int common = int(std::min(a.size(), b.size()));
    const int order = std::memcmp(a.data(), b.data(), size_t(common));
    if (order != 0)
        return order;
    return int(a.size()) - int(b.size());
}

ListWidget::ListWidget(int id, Font* font, ListListener* listener)
    : Widget(id), mFont(font), mCompare(&DefaultCompare()), mListener(listener)
{
    // The six pushes follow the order of ColorIndex, since each entry is later looked up by that
    // number.
    mColors.push_back(Ovek::Color(255, 255, 255, 255));
    mColors.push_back(Ovek::Color(255, 255, 255, 255));
    mColors.push_back(Ovek::Color(0, 0, 0, 255));
    mColors.push_back(Ovek::Color(0, 192, 0, 255));
    mColors.push_back(Ovek::Color(0, 0, 128, 255));
    mColors.push_back(Ovek::Color(255, 255, 255, 255));
}

ListWidget::~ListWidget() = default;

// Unhooks the previous bar before taking the new one, so an old bar no longer reports its position
// here. A null bar just leaves the list without one. The closing Resize with unchanged bounds
// places the new bar and tells it the page size.
void ListWidget::SetScrollbar(ScrollbarWidget* bar, bool atLeft, bool invisibleWhenNotNeeded)
{
    if (mScrollbar != nullptr) {
        mScrollbar->mScrollListener = nullptr;
        RemoveWidget(mScrollbar);
    }
    mScrollbar = bar;
    if (bar == nullptr)
        return;
    bar->mScrollListener = this;
    bar->SetInvisIfNoScroll(invisibleWhenNotNeeded);
    mScrollbarLeft = atLeft;
    AddWidget(bar);
    Resize(mX, mY, mWidth, mHeight);
}

int ListWidget::AddLine(const nstd::string& text, bool sorted)
{
    Item item;
    item.mText = text;
    return AddItem(item, sorted);
}

// The item is appended first because Compare works on indices, then swapped towards the front
// while its predecessor sorts after it. Adding "banana" to "apple", "pear" swaps once with "pear"
// and returns 1. Equal items keep their order of insertion. The place is right only if the items
// before it are already sorted.
int ListWidget::AddItem(const Item& item, bool sorted)
{
    mItems.push_back(item);
    int index = GetItemCount() - 1;
    while (sorted && index > 0 && mCompare->compare(*this, index - 1, index) > 0) {
        std::swap(mItems[size_t(index - 1)], mItems[size_t(index)]);
        --index;
    }
    MarkDirtySelf();
    UpdatePageSize();
    // The bar counts in items, not pixels, so its maximum is the item count.
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(float(GetItemCount()));
    return index;
}

void ListWidget::SetItemText(int index, const nstd::string& text)
{
    if (index < 0 || index >= GetItemCount())
        return;
    mItems[size_t(index)].mText = text;
    MarkDirtySelf();
}

void ListWidget::RemoveAll()
{
    mItems.clear();
    mSelected = -1;
    mHilite = -1;
    MarkDirtySelf();
    if (mScrollbar != nullptr)
        mScrollbar->SetMaxValue(0);
}

// A refusal clears the highlight instead of keeping the old row. The listener is also asked when
// the highlight is being taken away (row -1). Nothing is marked for redraw here; the mouse
// handlers do that themselves.
void ListWidget::SetHilite(int row)
{
    if (row != mHilite && mListener != nullptr && !mListener->ListQuery(*this, mHilite, row))
        mHilite = -1;
    else
        mHilite = row;
}

int ListWidget::LineHeight() const
{
    int height = kFallbackLineHeight;
    if (mLineHeight != -1)
        height = mLineHeight;
    else if (mFont != nullptr)
        height = mFont->mVertPadding + mFont->mHeight;
    // A line of no height would divide by 0; content can set one.
    return std::max(height, 1);
}

void ListWidget::UpdatePageSize()
{
    const int height = LineHeight();
    // Counts whole lines between the margins, as if each item took one line: a height of 100 with
    // lines of 20 gives 92 / 20 = 4. A list too low for a line still gets a page of 1. Draw
    // corrects the value once wrapping is known.
    mPageSize = height + 2 * kMargin < mHeight ? (mHeight - 2 * kMargin) / height : 1;
    if (mScrollbar != nullptr)
        mScrollbar->SetPageSize(float(mPageSize));
}

// Rows react to the mouse only if a highlight could show as another colour, another font or the
// hand cursor; otherwise MouseMove keeps the row at -1 and clicks report nothing.
bool ListWidget::CanHilite() const
{
    return GetColor(COLOR_TEXT) != GetColor(COLOR_HILITE) || mHiliteFont != mFont || mShowsFinger;
}

// The part selects the action: -2 empties the list, -1 appends an unsorted line, and an existing
// index replaces that item's text. Other values change nothing and return false.
bool ListWidget::SetText(const nstd::string& text, int part)
{
    if (part == -2)
        RemoveAll();
    else if (part == -1)
        AddLine(text, false);
    else if (part >= 0 && part < GetItemCount())
        SetItemText(part, text);
    else
        return false;
    return true;
}

void ListWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    if (mScrollbar != nullptr) {
        const int barWidth = mScrollbar->mWidth;
        // The bar is a child, so its position is relative to the list. It keeps its own width and
        // takes the full height.
        mScrollbar->Resize(mScrollbarLeft ? 0 : mWidth - barWidth, 0, barWidth, mHeight);
    }
    UpdatePageSize();
}

void ListWidget::SetCursor(int cursor)
{
    if (FendleAppBase* app = FendleAppBase::Instance()) {
        app->SetCursorIndex(cursor);
        app->UpdateCursor();
    }
}

void ListWidget::MouseMove(int x, int y)
{
    int row = -1;
    if (CanHilite()) {
        // Inverts the drawing position: y 50 with lines of 20 and a scroll position of 3 gives 46
        // / 20 + 3 = 5.3, row 5. The range check below catches the space after the last item.
        row = int(float(y - kMargin) / float(LineHeight()) + mScrollPos);
        if (row < 0 || row >= GetItemCount())
            row = -1;
    }
    // Moving within one row neither asks the listener again nor redraws.
    if (row == mHilite)
        return;
    SetHilite(row);
    MarkDirtySelf();
    // Reads mHilite rather than row, because the listener may have refused the row; the arrow is
    // then shown.
    SetCursor(mHilite != -1 && mShowsFinger ? kHandCursor : kArrowCursor);
}

// The listener is consulted here too, but either answer leaves the highlight at -1.
void ListWidget::MouseLeave()
{
    SetHilite(-1);
    MarkDirtySelf();
    SetCursor(kArrowCursor);
}

// Reports the highlighted row and ignores the coordinates, so a click counts only after a
// MouseMove has highlighted something.
void ListWidget::MouseDown(int x, int y, int button, int count)
{
    if (mHilite != -1 && mListener != nullptr)
        mListener->ListClicked(*this, mHilite, count);
}

// Positive steps scroll towards the start. The list's own position is not touched here; it changes
// when ScrollPosition is called.
void ListWidget::MouseWheel(int steps)
{
    if (mScrollbar == nullptr)
        return;
    if (steps > 0)
        mScrollbar->SetValue(mScrollbar->mValue - kWheelItems);
    else if (steps < 0)
        mScrollbar->SetValue(mScrollbar->mValue + kWheelItems);
}

void ListWidget::ShowFinger(bool on)
{
    Widget::ShowFinger(on && mHilite != -1);
}

// The listener is told last, after the base class has finished, and no member is used after that
// call.
void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mListener != nullptr)
        mListener->ListNotify(*this);
}

void ListWidget::ScrollPosition(int id, float value)
{
    mScrollPos = value;
    MarkDirtySelf();
}

// Only left-justified text gives way, by ending its lines earlier. Example: for a list at x 10
// without bar, the area starts at 14; a widget at x 100 grows to 98 and is stored as 84. DrawItem
// adds the left margin of 4, so text stops at list x 88, two pixels short of the widget.
void ListWidget::CollectCovers(Layout& layout) const
{
    if (mJustify != kJustifyLeft || mParent == nullptr)
        return;
    const TRect<int> area(mX + layout.left, mY + kMargin, mWidth - layout.left - layout.right, mHeight - 2 * kMargin);
    Widget* self = const_cast<ListWidget*>(this);
    // Walks the siblings stacked above this list. Hidden ones and those outside the text area use
    // up none of the places.
    for (Widget* sibling = WidgetContainer::ChildAbove(self); sibling != nullptr && layout.coverCount < kMaxCovers;
         sibling = WidgetContainer::ChildAbove(sibling)) {
        if (!sibling->mVisible)
            continue;
        const TRect<int> grown(sibling->mX - kCoverGap, sibling->mY - kCoverGap, sibling->mWidth + 2 * kCoverGap,
                               sibling->mHeight + 2 * kCoverGap);
        TRect<int> cover = Intersection(grown, area);
        if (cover.mWidth <= 0 || cover.mHeight <= 0)
            continue;
        cover.mX -= area.mX;
        cover.mY -= area.mY;
        layout.covers[layout.coverCount++] = cover;
    }
}

bool ListWidget::DrawItem(Graphics& text, Graphics& g, int row, Layout& layout)
{
    const Item& item = mItems[size_t(row)];
    const bool hilited = row == mHilite;
    const bool selected = row == mSelected;
    const int h = layout.lineHeight;
    if (selected || (hilited && mHiliteBar)) {
        // The bar is drawn through a copy of g with its own clip, because it spans the full width,
        // beyond the narrower clip of the text.
        Graphics bar(g);
        bar.SetClipRect(layout.barClip);
        bar.SetColor(GetColor(COLOR_SELECT));
        bar.FillRect(0, layout.y, mWidth, h);
    }
    Ovek::Color color = GetColor(item.mColorIndex);
    Font* font = mFont.get();
    if (hilited) {
        color = GetColor(COLOR_HILITE);
        if (mHiliteFont != nullptr)
            font = mHiliteFont.get();
    }
    // Selection is applied last and so wins over both the highlight and the item's colour. The
    // size check matters for colour lists without the sixth entry.
    if (selected && mColors.size() >= 6)
        color = GetColor(COLOR_SELECT_TEXT);
    text.SetFont(font);

    const int flags = kTopFlag | (mJustify == kJustifyLeft ? kLeftFlag : mJustify == kJustifyRight ? kRightFlag : 0);
    // x is an anchor whose meaning follows the flags: left edge, right edge or centre of the line.
    const int x = mJustify == kJustifyLeft ? layout.textLeft : mJustify == kJustifyRight ? mWidth - layout.right - 1
                                                                                            : mWidth / 2;
    const char* bytes = item.mText.c_str();
    const int length = int(item.mText.size());
    bool firstLine = true;
    // The firstLine test gives an empty text one pass, so it still takes up a line and shows its
    // icon.
    for (int pos = 0; pos < length || firstLine;) {
        if (!firstLine) {
            // Spaces at a wrap point are dropped, so continuation lines start flush and trailing
            // spaces add no empty line.
            while (pos < length && bytes[pos] == ' ')
                ++pos;
            if (pos >= length)
                break;
        }
        if (layout.y >= mHeight - 2 * kMargin)
            return false;
        // The width is worked out anew for each line, since a cover shortens only the lines it
        // overlaps vertically; the nearest one decides.
        int available = mWidth - layout.textLeft - layout.right;
        for (int c = 0; c < layout.coverCount; ++c) {
            const TRect<int>& cover = layout.covers[c];
            const int top = cover.mY + kMargin;
            if (layout.y < top + cover.mHeight && top < layout.y + h)
                available = std::min(available, cover.mX + layout.left - layout.textLeft);
        }
        int taken = std::max(available, 0);
        // taken goes in as the available width and comes back as the number of bytes that fit.
        // Raising it to at least 1 below keeps the loop advancing when not even one character
        // fits.
        const int width = Graphics::MeasureTextLine(*font, bytes + pos, length - pos, flags, taken);
        taken = std::max(taken, 1);
        if (firstLine && mMarkImage != nullptr) {
            const int start = mJustify == kJustifyLeft ? x : mJustify == kJustifyRight ? x - width : x - width / 2;
            const TRect<int> cel = Graphics::CurrentCel(mMarkImage.get());
            text.SetColor(Ovek::kOpaqueWhite);
            // Centres the icon in a square of the line height just left of the text. With lines of
            // 20, text at 24 and a cel 16 wide, it lands at 24 - 20 + 2 = 6.
            text.DrawImageInRect(mMarkImage.get(), start - h + (h - cel.mWidth) / 2, layout.y + (h - cel.mHeight) / 2,
                                 cel.mWidth, cel.mHeight);
        }
        text.SetColor(Ovek::kOpaqueWhite);
        if (pos < length)
            text.DrawColoredString(bytes + pos, std::min(taken, length - pos), x, layout.y, color, flags);
        pos += taken;
        layout.y += h;
        ++layout.drawnLines;
        firstLine = false;
    }
    return true;
}

void ListWidget::Draw(Graphics& g)
{
    if (GetColor(COLOR_BKG).a > 0) {
        g.SetColor(GetColor(COLOR_BKG));
        g.FillRect(0, 0, mWidth, mHeight);
    }
    // A list without a font adopts the current one for good, and the page size has to follow
    // because the line height came from the fallback until now.
    if (mFont == nullptr) {
        mFont = g.GetFont();
        UpdatePageSize();
    }
    if (mFont == nullptr)
        return;

    Layout layout;
    layout.lineHeight = LineHeight();
    // Centres the font in a fixed line height: 30 with a font height of 20 and padding of 2 shifts
    // the text down by 4.
    if (mLineHeight != -1)
        layout.offset = (layout.lineHeight - mFont->mVertPadding - mFont->mHeight) / 2;
    if (mScrollbar != nullptr && mScrollbar->mVisible)
        (mScrollbarLeft ? layout.left : layout.right) = mScrollbar->mWidth + kMargin;
    layout.textLeft = layout.left + (mMarkImage != nullptr ? layout.lineHeight : 0);
    layout.barClip = TRect<int>(0, kMargin, mWidth, mHeight - 2 * kMargin);
    const int h = layout.lineHeight;
    layout.fit = h + 2 * kMargin < mHeight ? (mHeight - 2 * kMargin) / h : 1;
    layout.y = layout.offset + kMargin;
    CollectCovers(layout);

    int complete = 0;
    {
        Graphics text(g);
        text.SetClipRect(TRect<int>(layout.left, kMargin, mWidth - layout.left - layout.right, mHeight - 2 * kMargin));
        // The fraction of the scroll position is dropped, so drawing starts at a whole item.
        const int first = int(mScrollPos);
        const int last = std::min(first + mPageSize + 1, GetItemCount() - 1);
        for (int row = std::max(first, 0); row <= last && layout.drawnLines <= layout.fit; ++row) {
            if (!DrawItem(text, g, row, layout))
                break;
            ++complete;
        }
    }
    complete = std::max(complete, 1);
    // Wrapped items take several lines, so the count from this pass replaces the estimate. At
    // height 100 with lines of 20 and two lines per item, the third item is cut off and the page
    // becomes 2 instead of 4.
    if (complete != mPageSize) {
        mPageSize = complete;
        if (mScrollbar != nullptr)
            mScrollbar->SetPageSize(float(mPageSize));
    }
    // Drawn last, as selection bars reach both side edges and would paint over it.
    if (mDrawOutline && GetColor(COLOR_OUTLINE).a >= 1) {
        g.SetColor(GetColor(COLOR_OUTLINE));
        g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

} // namespace Fendle

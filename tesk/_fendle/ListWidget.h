// Fendle::ListWidget: a vertical list of wrapped text items with icon, highlight, selection and a scroll bar.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "tesk/_fendle/Font.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/ScrollListener.h"
#include "tesk/_fendle/Widget.h"
#include "tesk/core/vector.h"

namespace Fendle {

class ListListener;
class ScrollbarWidget;

// Keeps text items in order and draws them wrapped, while an optional scroll bar and listener
// handle position and events. Mouse movement sets the highlighted row, which a later click reports
// to the listener. The wheel moves the bar, and the position arrives through ScrollPosition. Page
// size is estimated on resize and corrected by each draw.
class ListWidget : public Widget, public ScrollListener {
public:
    enum ColorIndex : int {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_SELECT = 4,
        COLOR_SELECT_TEXT = 5,
    };
    enum Justify : int { kJustifyLeft = 0, kJustifyCentre = 1, kJustifyRight = 2 };

    struct Item
    {
        nstd::string mText;
        // Index into the widget's colours; highlight and selection override it while they apply.
        int32_t mColorIndex = COLOR_TEXT;
        int32_t mData = 0;
    };

    // The sort order of AddItem.
    class Compare {
    public:
        virtual ~Compare() = default;
        // Negative when item i sorts before item j, 0 when they are equal.
        virtual int compare(const ListWidget& list, int i, int j) const;
    };

    ListWidget(int id, Font* font, ListListener* listener);
    ~ListWidget() override;

    using Widget::MouseDown;
    using Widget::SetText;

    void SetScrollbar(ScrollbarWidget* bar, bool atLeft, bool invisibleWhenNotNeeded);
    int AddLine(const nstd::string& text, bool sorted);
    // Returns the item's final index.
    int AddItem(const Item& item, bool sorted);
    void SetItemText(int index, const nstd::string& text);
    int GetItemCount() const { return int(mItems.size()); }
    // The index is not checked, so the caller must keep it within 0 to GetItemCount() - 1.
    const nstd::string& GetItemText(int index) const { return mItems[size_t(index)].mText; }
    void RemoveAll();
    void SetHilite(int row);
    void UpdatePageSize();
    bool CanHilite() const;

    bool SetText(const nstd::string& text, int part) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void MouseEnter() override {}
    void MouseDown(int x, int y, int button, int count) override;
    void MouseWheel(int steps) override;
    void ShowFinger(bool on) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void ScrollPosition(int id, float value) override;
    void Draw(Graphics& graphics) override;

    ScrollbarWidget* mScrollbar = nullptr;
    boost::intrusive_ptr<Font> mFont;
    // When null, highlighted rows are drawn in mFont.
    boost::intrusive_ptr<Font> mHiliteFont;
    int32_t mJustify = kJustifyLeft;
    boost::intrusive_ptr<Image> mMarkImage;
    tesk::vector<Item> mItems;
    // Not owned and used without a null check, so a replacement must outlive its use by the list.
    // Changing it does not reorder existing items.
    const Compare* mCompare;
    ListListener* mListener = nullptr;
    // Measured in items, not pixels; 2.5 is halfway through the third item.
    float mScrollPos = 0.0f;
    int32_t mPageSize = 0;
    // Row under the mouse, -1 for none.
    int32_t mHilite = -1;
    // -1 for none. Clicks do not set it; the list only draws it and resets it in RemoveAll.
    int32_t mSelected = -1;
    bool mDrawOutline = true;
    // -1 derives the height from the font; any other value is used with a minimum of 1.
    int32_t mLineHeight = -1;
    // Also fills the bar behind the highlighted row, not just behind the selected one.
    bool mHiliteBar = false;
    bool mScrollbarLeft = false;

private:
    struct Layout;
    int LineHeight() const;
    void SetCursor(int cursor);
    void CollectCovers(Layout& layout) const;
    // Draws one item from the layout's pen; false when a line of it was cut off.
    bool DrawItem(Graphics& text, Graphics& g, int row, Layout& layout);
};

} // namespace Fendle

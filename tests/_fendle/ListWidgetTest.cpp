// The list widget and its scroll bar: item order, highlight, thumb arithmetic, arrow and page repeats, wheel.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "FixedFont.h"
#include "render/RecordingRender.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ListListener.h"
#include "tesk/_fendle/ListWidget.h"
#include "tesk/_fendle/ScrollListener.h"
#include "tesk/_fendle/ScrollbarWidget.h"
#include "tesk/_fendle/ScrollbuttonWidget.h"
#include "tesk/_fendle/WidgetManager.h"

namespace {

// Stands in for the code that uses the widgets: it stores each report in order and answers the
// highlight question from a flag. It implements both interfaces, so one class serves the list
// fixture and the test that drives a scroll bar on its own.
class Listener : public Fendle::ListListener, public Fendle::ScrollListener {
public:
    std::vector<std::string> heard;
    bool allowHilite = true;
    std::vector<float> positions;

    void ListClicked(Fendle::ListWidget&, int row, int count) override
    {
        heard.push_back("clicked " + std::to_string(row) + " " + std::to_string(count));
    }
    void ListNotify(Fendle::ListWidget&) override { heard.push_back("removed"); }
    // The same answer goes to every row, so a test switches highlighting on or off for the whole
    // list between two mouse moves.
    bool ListQuery(Fendle::ListWidget&, int, int) override { return allowHilite; }
    void ScrollPosition(int, float value) override { positions.push_back(value); }
};

// A list of 10-pixel lines, 108 pixels high (10 rows), at (100, 100) with a 16-pixel bar on the right.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both rectangles are equal, so mouse coordinates in the tests are screen pixels with no
        // scaling between them.
        manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        list = new Fendle::ListWidget(1, new widgettest::FixedFont, &listener);
        // The first line starts 4 pixels down, so 108 pixels hold ten 10-pixel rows with 4 left
        // over at the bottom.
        list->Resize(100, 100, 200, 108);
        bar = new Fendle::ScrollbarWidget(2, nullptr);
        bar->Resize(0, 0, 16, 108);
        list->SetScrollbar(bar, false, false);
        manager.AddWidget(list.get());
    }
    // Adds the lines unsorted, so row i holds "item i". Sorted by text, "item 10" would come
    // before "item 2".
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->AddLine(("item " + std::to_string(i)).c_str(), false);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& item : list->mItems)
            out.push_back(item.mText.c_str());
        return out;
    }

    // Declared before the manager and the list because members are destroyed in reverse order: the
    // address given to the list stays valid while both are torn down.
    Listener listener;
    Fendle::WidgetManager manager;
    boost::intrusive_ptr<Fendle::ListWidget> list;
    Fendle::ScrollbarWidget* bar = nullptr;
};

TEST_F(ListTest, ItemsKeepOrderAndTextPartsEditThem)
{
    for (const char* text : {"b", "a", "c"})
        list->AddLine(text, true);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c"}));
    // The returned row is the sorted place: "ab" goes between "a" and "b", which is index 1.
    EXPECT_EQ(list->AddLine("ab", true), 1);
    // Row -2 drops the four lines present, and row -1 appends. The order b, a, c afterwards shows
    // that appending through SetText does not sort.
    list->SetText("", -2);
    for (const char* text : {"b", "a", "c"})
        EXPECT_TRUE(list->SetText(text, -1));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "a", "c"}));
    // With three items, rows 0 to 2 replace text in place. Row 3 is one past the end and is
    // refused, as is -3, and neither call changes the list.
    EXPECT_TRUE(list->SetText("z", 2));
    EXPECT_FALSE(list->SetText("z", 3));
    EXPECT_FALSE(list->SetText("z", -3));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "a", "z"}));
    EXPECT_EQ(bar->mMaxValue, 3.0f);

    // Set by hand so that the -1 below can only come from RemoveAll.
    list->mSelected = 1;
    list->RemoveAll();
    EXPECT_TRUE(list->mItems.empty());
    EXPECT_EQ(list->mSelected, -1);
    EXPECT_EQ(bar->mMaxValue, 0.0f);
}

TEST_F(ListTest, HighlightFollowsTheMouseUnlessTheListenerRefuses)
{
    Fill(3);
    manager.MouseMove(150, 100 + 4 + 15);  // second line
    EXPECT_EQ(list->mHilite, 1);
    // The third argument is the click count. Press and release together give exactly one report,
    // carrying row 1 and count 2.
    manager.MouseDown(150, 119, 2);
    manager.MouseUp(150, 119, 2);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"clicked 1 2"});
    // 55 pixels into the text would be row 5, but only rows 0 to 2 exist, so the highlight is
    // cleared rather than held at the last row.
    manager.MouseMove(150, 100 + 4 + 55);  // below the last item
    EXPECT_EQ(list->mHilite, -1);

    listener.allowHilite = false;
    manager.MouseMove(150, 106);
    EXPECT_EQ(list->mHilite, -1);
    listener.allowHilite = true;
    // A new move within the same row is enough to ask the listener again: y 106 and 107 both fall
    // in row 0.
    manager.MouseMove(150, 107);
    EXPECT_EQ(list->mHilite, 0);
    manager.MouseMove(500, 500);
    EXPECT_EQ(list->mHilite, -1);

    manager.RemoveWidget(list.get());
    EXPECT_EQ(listener.heard.back(), "removed");
}

TEST_F(ListTest, BarIsEnabledAndShownOnlyWithSomethingToScroll)
{
    EXPECT_EQ(list->mPageSize, 10);
    EXPECT_EQ(bar->mX, 200 - 16);
    // Ten items on a page of ten leave nothing to scroll, so the bar and its arrow are disabled.
    Fill(10);
    EXPECT_TRUE(bar->mDisabled);
    EXPECT_TRUE(bar->mDownButton->mDisabled);
    // With both flags set the new bar sits at the left edge and hides itself when there is nothing
    // to scroll. The member is reassigned in the same call, so the lines below look at the new
    // bar.
    list->SetScrollbar(bar = new Fendle::ScrollbarWidget(3, nullptr), true, true);
    EXPECT_EQ(bar->mX, 0);
    bar->SetMaxValue(10);
    bar->SetPageSize(10);
    EXPECT_FALSE(bar->mVisible);
    // One item more than the page makes the range 11 - 10 = 1, which is enough to show the bar and
    // enable its arrows.
    bar->SetMaxValue(11);
    EXPECT_TRUE(bar->mVisible);
    EXPECT_FALSE(bar->mDisabled);
    EXPECT_FALSE(bar->mUpButton->mDisabled);
}

TEST(Scrollbar, ThumbSizePositionAndDrag)
{
    Listener listener;
    boost::intrusive_ptr<Fendle::ScrollbarWidget> bar = new Fendle::ScrollbarWidget(5, &listener);
    bar->Resize(0, 0, 16, 132);  // 16-pixel arrows leave a 100-pixel track
    EXPECT_EQ(bar->GetTrackSize(), 100);
    // Nothing to scroll: no thumb, no division by an empty range.
    EXPECT_EQ(bar->GetThumbSize(), 0);
    EXPECT_EQ(bar->GetThumbPosition(), 16);
    bar->SetThumbPosition(50);
    EXPECT_EQ(bar->mValue, 0.0f);

    bar->SetMaxValue(50);
    bar->SetPageSize(10);
    bar->SetValue(20);
    // The thumb is the page's share of the track: 10 / 50 * 100 = 20. That leaves 80 pixels of
    // travel for values 0 to 40, so value 20 puts the thumb 40 pixels below the up arrow.
    EXPECT_EQ(bar->GetThumbSize(), 20);
    EXPECT_EQ(bar->GetThumbPosition(), 16 + 40);
    // The thumb covers 56 up to but not including 76: -1 means the point is above it, 0 on it and
    // 1 below it.
    EXPECT_EQ(bar->ThumbCompare(0, 55), -1);
    EXPECT_EQ(bar->ThumbCompare(0, 56), 0);
    EXPECT_EQ(bar->ThumbCompare(0, 76), 1);

    // The largest value is the maximum less one page, 50 - 10 = 40, reached when the thumb's top
    // has moved the full 80 pixels. SetValue clamps to the same range at both ends.
    bar->SetThumbPosition(16 + 80);
    EXPECT_EQ(bar->mValue, 40.0f);
    EXPECT_TRUE(bar->AtBottom());
    bar->SetValue(100);
    EXPECT_EQ(bar->mValue, 40.0f);
    bar->SetValue(-3);
    EXPECT_EQ(bar->mValue, 0.0f);
    EXPECT_EQ(listener.positions.back(), 0.0f);

    // Dragging the thumb moves the value by the track's scale: 2 pixels per unit.
    bar->MouseDown(8, 20, 0, 1);  // on the thumb at value 0
    EXPECT_TRUE(bar->mPressedOnThumb);
    bar->MouseDrag(8, 30, 0, 10);
    EXPECT_EQ(bar->mValue, 5.0f);
    bar->MouseUp(8, 30, 0, 1);
    EXPECT_FALSE(bar->mPressedOnThumb);
    EXPECT_FALSE(std::isnan(bar->mValue));
}

TEST_F(ListTest, HeldArrowAndTrackRepeatOnTheirOwnTimes)
{
    Fill(60);
    ASSERT_FALSE(bar->mDisabled);
    // The down arrow sits at the bottom of the bar: (284..300, 192..208).
    manager.MouseMove(290, 200);
    manager.MouseDown(290, 200, 1);
    EXPECT_EQ(bar->mValue, 1.0f);
    EXPECT_EQ(list->mScrollPos, 1.0f);
    // The press itself made the first step. The next 24 updates only wait, the 25th steps again,
    // and from then on each update adds one.
    for (int i = 0; i < 24; ++i)
        manager.UpdateFrame();
    EXPECT_EQ(bar->mValue, 1.0f);
    manager.UpdateFrame();
    EXPECT_EQ(bar->mValue, 2.0f);
    manager.UpdateFrame();
    EXPECT_EQ(bar->mValue, 3.0f);
    manager.MouseUp(290, 200, 1);

    // A press in the track below the thumb pages at once, then every 5 updates after 25,
    // until the thumb reaches the mouse.
    bar->SetValue(0);
    // This is 76 in the bar's own coordinates. The 108-pixel bar has a 76-pixel track, so for 60
    // items the thumb is about 13 pixels high. At value 30 it covers roughly 54 to 67, still above
    // the mouse; at 40 it covers roughly 67 to 79, and paging stops.
    manager.MouseMove(290, 100 + 16 + 60);
    manager.MouseDown(290, 100 + 16 + 60, 1);
    EXPECT_EQ(bar->mValue, 10.0f);
    std::vector<float> values;
    for (int i = 0; i < 40; ++i) {
        manager.UpdateFrame();
        values.push_back(bar->mValue);
    }
    // Entry i is the value after update i + 1, so index 24 is the 25th update and index 29 the
    // 30th.
    EXPECT_EQ(values[23], 10.0f);
    EXPECT_EQ(values[24], 20.0f);
    EXPECT_EQ(values[28], 20.0f);
    EXPECT_EQ(values[29], 30.0f);
    EXPECT_EQ(values[34], 40.0f);
    EXPECT_EQ(bar->mPageMode, Fendle::ScrollbarWidget::kPageNone);
    EXPECT_EQ(values.back(), 40.0f);  // the thumb now covers the mouse
    manager.MouseUp(290, 176, 1);
}

// Lines beside a widget laid over the list end 2 pixels before it; lines below it use the
// whole width again.
TEST_F(ListTest, TextFlowsAroundWidgetsLaidOverTheList)
{
    list->AddLine("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj", false);
    auto* font = static_cast<widgettest::FixedFont*>(list->mFont.get());
    tesk::test::RecordingRender render;
    render.OpenFrame();
    auto drawLines = [&] {
        // The font collects every string drawn with its position, so it is emptied first to leave
        // just this frame's lines.
        font->drawn.clear();
        Fendle::Graphics g(&render);
        manager.DrawScreen(g);
        return font->drawn;
    };
    // The text area is 4..180 across in the list; the bar takes the right side.
    EXPECT_EQ(drawLines(), (std::vector<std::string>{"aaaa bbbb cccc dddd eeee ffff @4,12",
                                                     "gggg hhhh iiii jjjj @4,22"}));
    boost::intrusive_ptr<Fendle::Widget> cover = new Fendle::Widget(9);
    // In list coordinates the cover starts at 100 across and reaches down to 20. Lines beside it
    // must end at 98. The second line, from 14 to 24, still overlaps it; the third starts at 24
    // and gets the full width back.
    cover->Resize(200, 100, 50, 20);
    manager.AddWidget(cover.get());
    EXPECT_EQ(drawLines(), (std::vector<std::string>{"aaaa bbbb cccc @4,12", "dddd eeee ffff @4,22",
                                                     "gggg hhhh iiii jjjj @4,32"}));
}

TEST_F(ListTest, WheelMovesFiveItemsPerEvent)
{
    Fill(30);
    manager.SetFocus(list.get());
    // Only the sign counts: -3 still moves five items down, not fifteen. With 30 items the range
    // is 0 to 20, so the 5 is not a clamped value.
    manager.MouseWheel(-3);
    EXPECT_EQ(bar->mValue, 5.0f);
    manager.MouseWheel(1);
    EXPECT_EQ(bar->mValue, 0.0f);
}

} // namespace

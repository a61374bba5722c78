// The widget tree: z-order bands, walks that survive removal, dirty marking, colours,
// click-count mapping, geometry and ownership.
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingWidget.h"
#include "tesk/_fendle/Graphics.h"

using namespace widgettest;
using Fendle::TRect;

namespace {

// Checks how the widget tree orders, walks, marks and owns its widgets, on a fresh manager for
// every test. Widgets made by the helpers write what happens to them into one shared log, so a
// test drives the manager and then compares the log, the child order or the widgets' fields with
// the expected result. The log is declared before the manager and so is destroyed after it, which
// lets a widget released along with the manager still write its last line. Tests clear the log or
// the dirty flags between steps, so that each check sees only the latest call.
class WidgetTreeTest : public ::testing::Test {
protected:
    void SetUp() override { manager.SetScreenMapping({0, 0, 100, 100}, {0, 0, 100, 100}); }
    // The returned pointer is a reference beside the tree's own. While a test holds it, a removed
    // widget stays alive and can be inspected; resetting it leaves the tree as the sole owner.
    Ptr Add(const std::string& name, TRect<int> rect, int z = 0, int id = 0)
    {
        Ptr widget = Make(log, name, rect, z, id);
        manager.AddWidget(widget.get());
        return widget;
    }
    // Resets the manager and its direct children only; deeper descendants keep their flags.
    void ClearDirty()
    {
        manager.mDirty = false;
        for (Fendle::Widget& child : manager.mChildren)
            child.mDirty = false;
    }
    int Position(const std::string& line) const
    {
        return int(std::find(log.begin(), log.end(), line) - log.begin());
    }

    Log log;
    Fendle::WidgetManager manager;
};

} // namespace

TEST_F(WidgetTreeTest, ChildrenStaySortedByTheirBandAndMovesKeepTheBands)
{
    // c is added last but lands before b, because a new child goes to the end of its own band: ids
    // 1 and 3 in band 0, then 2 in band 5.
    Ptr a = Add("a", {}, 0, 1), b = Add("b", {}, 5, 2), c = Add("c", {}, 0, 3);
    EXPECT_EQ(Order(manager), "1 3 2");
    Ptr d = Add("d", {}, 5, 4);
    EXPECT_EQ(Order(manager), "1 3 2 4");
    manager.BringToBack(d.get());  // below the other 5, above every 0
    EXPECT_EQ(Order(manager), "1 3 4 2");
    manager.BringToFront(a.get());  // top of its own band only
    EXPECT_EQ(Order(manager), "3 1 4 2");
    // b lands directly before d, and below c lands directly after a; neither call leaves its band.
    manager.PutBehind(b.get(), d.get());
    EXPECT_EQ(Order(manager), "3 1 2 4");
    manager.PutInFront(c.get(), a.get());
    EXPECT_EQ(Order(manager), "1 3 2 4");
    log.clear();
    manager.BringToFront(d.get());  // already on top: nothing happens
    EXPECT_TRUE(log.empty());
    manager.BringToBack(d.get());
    EXPECT_EQ(log, Log{"d OrderChanged"});
}

TEST_F(WidgetTreeTest, ChildRemovedDuringAPassLivesUntilItsCallReturnsAndTheWalkGoesOn)
{
    Ptr a = Add("a", {0, 0, 10, 10}), b = Add("b", {0, 0, 10, 10}), c = Add("c", {0, 0, 10, 10});
    // The callback runs after a has been reset, when a.get() would give null, so the address is
    // kept separately.
    Fendle::Widget* rawA = a.get();
    a->onUpdate = [&] { manager.RemoveWidget(rawA); };
    a.reset();  // the tree holds the only reference now
    b->onDraw = [&] { manager.RemoveWidget(c.get()); };

    manager.UpdateFrame();
    // "a destroyed" stands between the two updates: the removal inside the callback drops the
    // tree's reference, yet the widget lives until its own call is over.
    EXPECT_EQ(log, (Log{"a Update", "a destroyed", "b Update", "c Update"}));
    EXPECT_EQ(manager.mIteration, nullptr);

    log.clear();
    Fendle::Graphics graphics(nullptr);
    manager.DrawScreen(graphics);
    EXPECT_EQ(log, Log{"b Draw"});  // c left before its turn
    EXPECT_EQ(Order(manager), "0");
}

TEST_F(WidgetTreeTest, RemovingTheNextSiblingDuringAWalkSkipsIt)
{
    Ptr a = Add("a", {}), b = Add("b", {}), c = Add("c", {});
    a->onUpdate = [&] { manager.RemoveWidget(b.get()); };
    manager.UpdateFrame();
    EXPECT_EQ(log, (Log{"a Update", "c Update"}));
    EXPECT_EQ(b->mParent, nullptr);
    EXPECT_EQ(b->mManager, nullptr);
}

TEST_F(WidgetTreeTest, MarkingDirtyStopsAtAnOpaqueWidgetThatCoversAndSpreadsUpward)
{
    Ptr floor = Add("floor", {0, 0, 100, 100});
    // Spans 10 to 60 on both axes and so encloses the item at 20 to 30, while "above" starts at 25
    // and overlaps the item only partly.
    Ptr panel = Add("panel", {10, 10, 50, 50});
    Ptr item = Add("item", {20, 20, 10, 10});
    Ptr above = Add("above", {25, 25, 30, 30});
    Ptr apart = Add("apart", {80, 80, 10, 10});

    ClearDirty();
    item->MarkDirtyFullSelf();
    EXPECT_TRUE(item->mDirty);
    EXPECT_TRUE(panel->mDirty);   // covers the item: redrawn, and nothing below it
    EXPECT_FALSE(floor->mDirty);
    EXPECT_TRUE(above->mDirty);   // overlaps from above
    EXPECT_FALSE(apart->mDirty);

    ClearDirty();
    panel->mTranslucent = true;   // shows what lies below it
    item->MarkDirtyFullSelf();
    EXPECT_TRUE(floor->mDirty);

    ClearDirty();
    // The panel is still translucent from the previous step, since ClearDirty resets only dirty
    // flags, so it does not shield the floor here.
    item->mTranslucent = true;  // a plain mark of a translucent widget looks below too
    item->MarkDirtySelf();
    EXPECT_TRUE(floor->mDirty);

    ClearDirty();
    item->Resize(20, 20, 10, 10);  // unchanged: nothing happens
    EXPECT_FALSE(manager.mDirty);
    EXPECT_FALSE(item->mDirty);
}

TEST_F(WidgetTreeTest, ColourTableGrowsWithOpaqueBlackAndReadsOutsideGiveTheDefault)
{
    Fendle::Widget widget(7);
    EXPECT_EQ(widget.GetColor(0), Ovek::kOpaqueBlack);
    widget.SetColor(4, Ovek::Color(1, 2, 3, 4));
    ASSERT_EQ(widget.mColors.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(widget.GetColor(i), Ovek::kOpaqueBlack);
    EXPECT_EQ(widget.GetColor(4), Ovek::Color(1, 2, 3, 4));
    EXPECT_EQ(widget.GetColor(5), Ovek::kOpaqueBlack);
    EXPECT_EQ(widget.GetColorOr(5, Ovek::kOpaqueWhite), Ovek::kOpaqueWhite);

    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    // Setting a whole table replaces the old one and can shrink it, here from 5 entries to 2.
    // Entry 1 takes bytes 3 to 5 and gets alpha 255.
    widget.SetColorsRGB(rgb, 2);
    ASSERT_EQ(widget.mColors.size(), 2u);
    EXPECT_EQ(widget.GetColor(1), Ovek::Color(40, 50, 60, 255));
    const uint8_t rgba[] = {1, 2, 3, 4};
    widget.SetColorsRGBA(rgba, 1);
    ASSERT_EQ(widget.mColors.size(), 1u);
    EXPECT_EQ(widget.GetColor(0), Ovek::Color(1, 2, 3, 4));
}

TEST_F(WidgetTreeTest, ClickCountsMapToButtonAndCount)
{
    Ptr w = Make(log, "w");
    const struct {
        int clickCount;
        // The sign picks button 0 or 1 and the size gives the count, except that 3 means a single
        // click of button 2, not a triple click.
        const char* expected;
    } cases[] = {{1, "b0 n1"}, {2, "b0 n2"}, {-1, "b1 n1"}, {-2, "b1 n2"}, {3, "b2 n1"}};
    for (const auto& c : cases) {
        log.clear();
        w->MouseDown(4, 5, c.clickCount);
        w->MouseUp(4, 5, c.clickCount);
        EXPECT_EQ(log, (Log{std::string("w Down 4,5 ") + c.expected, std::string("w Up 4,5 ") + c.expected}))
            << c.clickCount;
    }
}

TEST_F(WidgetTreeTest, GeometryQueries)
{
    Ptr a = Add("a", {0, 0, 10, 10}, 0, 1);
    Ptr b = Add("b", {10, 0, 10, 10}, 0, 2);  // shares only an edge with a
    Ptr c = Add("c", {5, 5, 10, 10}, 0, 3);
    EXPECT_FALSE(a->Intersects(*b));
    EXPECT_TRUE(a->Intersects(*c));
    EXPECT_TRUE(c->Intersects(*b));

    Ptr inner = Make(log, "inner", {1, 2, 3, 4}, 0, 9);
    a->AddWidget(inner.get());
    EXPECT_TRUE(manager.IsBelow(inner.get(), inner.get()));
    EXPECT_TRUE(manager.IsBelow(inner.get(), b.get()));  // a's subtree comes before b
    EXPECT_FALSE(manager.IsBelow(c.get(), a.get()));
    EXPECT_FALSE(manager.IsBelow(nullptr, nullptr));
    EXPECT_EQ(manager.FindWidget(9), inner.get());
    EXPECT_EQ(manager.FindWidget(99), nullptr);
    EXPECT_EQ(inner->GetAbsPos(), Fendle::TPoint<int>(1, 2));
    c->Move(5, 7);
    EXPECT_EQ(c->GetAbsPos(), Fendle::TPoint<int>(5, 7));
    EXPECT_TRUE(c->Contains(5, 7));
    // The right edge is exclusive: at x 5 with width 10 the widget holds 5 to 14.
    EXPECT_FALSE(c->Contains(15, 7));
}

TEST_F(WidgetTreeTest, TheTreeOwnsItsChildren)
{
    Ptr parent = Add("parent", {});
    // No smart pointer is kept for these two, so the tree's references alone keep them alive.
    Fendle::Widget* child = new RecordingWidget(log, "child");
    Fendle::Widget* grandchild = new RecordingWidget(log, "grandchild");
    child->AddWidget(grandchild);
    parent->AddWidget(child);
    EXPECT_EQ(grandchild->mManager, &manager);  // attached with the subtree

    manager.RemoveWidget(parent.get());
    EXPECT_EQ(child->mManager, nullptr);
    EXPECT_EQ(grandchild->mManager, nullptr);
    EXPECT_EQ(parent->mParent, nullptr);
    manager.RemoveWidget(parent.get());  // no parent any more: nothing happens

    parent->RemoveAllWidgets(false, true);
    EXPECT_EQ(log, (Log{"grandchild destroyed", "child destroyed"}));
}

TEST_F(WidgetTreeTest, AWidgetThatIsAMemberLeavesItsParentWhenItGoes)
{
    struct Panel : Fendle::Widget {
        Fendle::Widget part{3};
        Panel() { AddWidget(&part); }
    };
    // This pointer holds its reference until the test ends, so the panel outlives its removal from
    // the manager. Members are destroyed before the base class, so the part goes while the panel's
    // widget base, with its child list, still exists.
    boost::intrusive_ptr<Panel> panel(new Panel);
    manager.AddWidget(panel.get());
    EXPECT_EQ(panel->part.mManager, &manager);
    manager.RemoveWidget(panel.get());  // destroys the panel and its member without a double free
}

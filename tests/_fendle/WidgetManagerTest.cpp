// The widget manager: screen mapping, hit search, press, drag and release, capture, focus,
// key state, modal flags, and commands and notifications that reach the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "RecordingWidget.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/core/AppCommand.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Subscriber.h"

using namespace widgettest;
using Fendle::TRect;

namespace {

// Drives a widget manager by hand with mouse, key, focus, frame and draw calls, and checks what
// reaches the widgets. The widgets write each event they get as a line of text into a shared log,
// so comparing the whole log fixes both the events and their order. Tests clear the log between
// steps to see one step alone. The last tests add an application object to follow commands,
// notifications and the cursor.
constexpr int kTab = 9, kShift = 16, kCtrl = 17;

class ManagerTest : public ::testing::Test {
protected:
    // Window and logical screen are the same size here, so the points in the tests need no
    // conversion.
    void SetUp() override { manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768}); }
    // The rectangle is relative to the parent, or to the screen when none is given. Among
    // siblings, a widget added later lies above the earlier ones. The returned pointer keeps the
    // widget alive after it is removed from its container.
    Ptr Add(const std::string& name, TRect<int> rect, Fendle::WidgetContainer* parent = nullptr)
    {
        Ptr widget = Make(log, name, rect);
        (parent ? parent : &manager)->AddWidget(widget.get());
        return widget;
    }
    // Gives the id of the widget hit and the point in that widget's own coordinates, such as
    // "3@5,5", or "none". Widgets whose id a test never sets show as 0.
    std::string HitName(int x, int y)
    {
        int lx = 0, ly = 0;
        Fendle::Widget* hit = manager.GetWidgetAt(x, y, lx, ly);
        return hit ? std::to_string(hit->mId) + "@" + RecordingWidget::Pt(lx, ly) : "none";
    }

    // Declared before the manager so that it is destroyed after it, and so outlives the widgets
    // the manager still holds.
    Log log;
    Fendle::WidgetManager manager;
};

} // namespace

TEST(WidgetManagerMapping, WindowPointsMapToTheLogicalScreen)
{
    Fendle::WidgetManager manager;
    // The logical screen keeps its 1024 by 768 size while the window shows it in a 768 by 576 area
    // starting at x 128, a scale of 4/3. Results are whole numbers, and points left of the area
    // are not clamped: x 0 becomes -169.
    manager.SetScreenMapping({0, 0, 1024, 768}, {128, 0, 768, 576});
    EXPECT_EQ(manager.mWidth, 1024);
    EXPECT_EQ(manager.mHeight, 768);
    const struct {
        int x, y, lx, ly;
    } cases[] = {
        {128, 0, 0, 0}, {511, 0, 511, 0}, {895, 575, 1022, 766}, {127, 0, 0, 0}, {0, 0, -169, 0},
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y;
        manager.WindowToLogical(x, y);
        EXPECT_EQ(RecordingWidget::Pt(x, y), RecordingWidget::Pt(c.lx, c.ly)) << c.x << "," << c.y;
    }
    manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 0, 0});  // minimised: left alone
    // With an empty window area the point comes back as it went in. Under the mapping before it, x
    // 5 lies left of 128 and would have come out negative.
    int x = 5, y = 6;
    manager.WindowToLogical(x, y);
    EXPECT_EQ(RecordingWidget::Pt(x, y), "5,6");
}

TEST_F(ManagerTest, HitSearchFindsTheDeepestTopmostVisibleWidget)
{
    Ptr back = Add("back", {0, 0, 500, 500});
    back->mId = 1;
    Ptr panel = Add("panel", {100, 100, 200, 200});
    panel->mId = 2;
    Ptr knob = Add("knob", {10, 10, 20, 20}, panel.get());
    knob->mId = 3;
    // Local points subtract every parent's origin: 115 - 100 for the panel - 10 for the knob = 5.
    EXPECT_EQ(HitName(115, 115), "3@5,5");
    EXPECT_EQ(HitName(150, 150), "2@50,50");
    EXPECT_EQ(HitName(50, 50), "1@50,50");
    EXPECT_EQ(HitName(600, 600), "none");

    panel->mInsetLeft = 60;  // insets shrink the panel's own hits, not its children's
    // This point is 50 into the panel, inside the inset of 60, so the hit falls through to the
    // widget behind. The knob lies wholly within that inset and is still found.
    EXPECT_EQ(HitName(150, 150), "1@150,150");
    EXPECT_EQ(HitName(115, 115), "3@5,5");
    panel->mInsetLeft = 0;

    panel->mMouseVisible = false;  // never hit itself, its children still are
    EXPECT_EQ(HitName(150, 150), "1@150,150");
    EXPECT_EQ(HitName(115, 115), "3@5,5");
    panel->mMouseVisible = true;

    panel->hole = [](int x, int) { return x >= 100; };  // transparent right half
    // 250 is 150 inside the panel, in the hole, so the widget behind is hit; 150 is only 50 inside
    // and stays with the panel.
    EXPECT_EQ(HitName(250, 150), "1@250,150");
    EXPECT_EQ(HitName(150, 150), "2@50,50");

    panel->mFlagsRemove = Fendle::kWidgetMouse;  // the panel's subtree is out of the search
    // Unlike mMouseVisible above, taking the flag away shuts out the knob as well, so the hit goes
    // to the back widget.
    EXPECT_EQ(HitName(115, 115), "1@115,115");
    panel->mFlagsRemove = 0;

    panel->SetVisible(false);  // hides its subtree too
    EXPECT_EQ(HitName(115, 115), "1@115,115");
    panel->SetVisible(true);

    knob->SetDisabled(true);  // found, but input treats it as nothing
    EXPECT_EQ(HitName(115, 115), "3@5,5");
    log.clear();
    manager.MouseDown(115, 115, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    // No widget took the press, yet the button is recorded as held.
    EXPECT_EQ(manager.mDownButtons, Fendle::WidgetManagerBase::kLeftButton);
}

TEST_F(ManagerTest, EnterLeaveAndMovesFollowTheMouse)
{
    Ptr a = Add("a", {0, 0, 100, 100});
    Ptr b = Add("b", {200, 0, 100, 100});
    manager.MouseMove(10, 10);
    manager.MouseMove(10, 10);  // same place: no move
    manager.MouseMove(20, 10);
    manager.MouseMove(210, 10);
    manager.MouseExit(400, 10);
    // The first move over a widget sends Enter and then Move. On a change the old widget gets
    // Leave before the new one gets Enter, and leaving the window sends Leave alone.
    EXPECT_EQ(log, (Log{"a Enter", "a Move 10,10", "a Move 20,10", "a Leave", "b Enter", "b Move 10,10",
                        "b Leave"}));
    EXPECT_FALSE(manager.mMouseInWindow);
    EXPECT_FALSE(b->mIsOver);
}

// A pointer held still meets what lies under it at the next frame: a widget that stops taking
// the mouse (a remark passed, an overlay ended) hands the pointer to the one below, and it
// back when it takes it again; with a button held, the pressed widget keeps it.
TEST_F(ManagerTest, AStillPointerMeetsWhatComesUnderItAtTheNextFrame)
{
    Ptr level = Make(log, "level", {0, 0, 400, 400}, 0);
    Ptr bar = Make(log, "bar", {0, 0, 400, 400}, 1);
    manager.AddWidget(level.get());
    manager.AddWidget(bar.get());
    manager.MouseMove(10, 10);
    bool passes = true;
    // Captured by reference, so the test opens and closes the hole by changing the flag, without
    // moving the mouse.
    bar->hole = [&passes](int, int) { return passes; };
    // Runs one frame and returns a copy of the events it caused. The Update lines come with each
    // frame and are dropped, so an empty log means that the pointer met nothing new.
    const auto frame = [&] {
        log.clear();
        manager.UpdateFrame();
        std::erase_if(log, [](const std::string& line) { return line.find("Update") != std::string::npos; });
        return log;
    };
    EXPECT_EQ(frame(), (Log{"bar Leave", "level Enter", "level Move 10,10"}));
    EXPECT_EQ(frame(), Log{}) << "nothing more while nothing changes";
    passes = false;
    EXPECT_EQ(frame(), (Log{"level Leave", "bar Enter", "bar Move 10,10"}));
    manager.MouseDown(10, 10, 1);
    passes = true;
    // The hole is open again, just as when the level took over above; the held button is the only
    // difference.
    EXPECT_EQ(frame(), Log{}) << "the pressed widget keeps the pointer";
}

TEST_F(ManagerTest, ReleaseOverAnotherWidgetGoesToThatWidget)
{
    Ptr a = Add("a", {0, 0, 100, 100});
    Ptr b = Add("b", {200, 0, 100, 100});
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    EXPECT_TRUE(a->mIsDown);
    log.clear();
    manager.MouseMove(50, 20);  // a drag while the button is held
    manager.MouseMove(220, 30);
    manager.MouseUp(220, 30, 1);
    // The d values are steps from the previous mouse position, not from the press: 220 - 50 = 170.
    // Moves during the drag go to the pressed widget even when the pointer is over the other one,
    // and only the release goes to the widget below. That widget gets its Enter with the next
    // plain move.
    EXPECT_EQ(log, (Log{"a Drag 50,20 d40,10", "a Drag 220,30 d170,10", "a Leave", "b Up 20,30 b0 n1"}));
    EXPECT_FALSE(a->mIsDown);
    EXPECT_EQ(manager.mLastDownWidget, nullptr);
    log.clear();
    manager.MouseMove(230, 30);  // a plain move again
    EXPECT_EQ(log, (Log{"b Enter", "b Move 30,30"}));
}

TEST_F(ManagerTest, DragBackOntoThePressedWidgetEntersItAgain)
{
    Ptr a = Add("a", {0, 0, 100, 100});
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    manager.MouseMove(300, 10);
    log.clear();
    manager.MouseMove(20, 10);
    // The step is 20 - 300 = -280. The drag event comes before the Enter.
    EXPECT_EQ(log, (Log{"a Drag 20,10 d-280,0", "a Enter"}));
    EXPECT_EQ(manager.mOverWidget, a.get());
}

TEST_F(ManagerTest, SecondButtonReleaseEndsThePressForBoth)
{
    Ptr a = Add("a", {0, 0, 100, 100});
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    manager.MouseDown(10, 10, -1);
    log.clear();
    // Only the second button is released, and only that one is reported, as b1. The first is
    // forgotten along with it, so the held mask drops to 0 and the next move is no drag.
    manager.MouseUp(12, 10, -1);
    EXPECT_EQ(log, Log{"a Up 12,10 b1 n1"});
    EXPECT_EQ(manager.mDownButtons, 0);
    log.clear();
    manager.MouseMove(14, 10);  // a plain move, not a drag
    EXPECT_EQ(log, Log{"a Move 14,10"});
}

TEST_F(ManagerTest, ANestedWidgetGetsItsOwnLocalPoints)
{
    Ptr panel = Add("panel", {100, 100, 200, 200});
    Ptr knob = Add("knob", {10, 10, 20, 20}, panel.get());
    manager.MouseMove(115, 115);
    manager.MouseDown(115, 115, 1);
    manager.MouseMove(117, 118);
    manager.MouseUp(117, 118, 1);
    manager.MouseDown(117, 118, 1);
    manager.MouseUp(500, 500, 1);  // released over nothing
    // The knob starts at 110,110 on the screen, so 115 becomes 5. Released over nothing, the
    // button goes back to the pressed widget with a point far outside it: 500 - 110 = 390.
    EXPECT_EQ(log, (Log{"knob Enter", "knob Move 5,5", "knob Down 5,5 b0 n1", "knob Drag 7,8 d2,3",
                        "knob Up 7,8 b0 n1", "knob Down 7,8 b0 n1", "knob Up 390,390 b0 n1"}));
}

TEST_F(ManagerTest, DisablingThePressedWidgetReleasesEachHeldButtonLeftFirst)
{
    Ptr a = Add("a", {10, 10, 100, 100});
    a->mWantsFocus = true;
    manager.MouseMove(20, 20);
    // Pressed in the order b1, b0, b2, so the releases expected below, b0 first, cannot simply be
    // following the order of the presses.
    manager.MouseDown(20, 20, -1);
    manager.MouseDown(20, 20, 1);
    manager.MouseDown(20, 20, 3);
    a->TakeMouseCapture();
    log.clear();
    a->SetDisabled(true);
    // Capture goes first and focus last, with Leave and the releases between them. Each release
    // carries the last pointer position, 20 - 10 = 10.
    EXPECT_EQ(log, (Log{"a LostCapture", "a Leave", "a Up 10,10 b0 n1", "a Up 10,10 b1 n1", "a Up 10,10 b2 n1",
                        "a LostFocus"}));
    EXPECT_EQ(manager.mDownButtons, 0);
    EXPECT_EQ(manager.mFocusWidget, nullptr);
    EXPECT_FALSE(a->mIsDown);

    log.clear();
    a->SetDisabled(false);  // the mouse is still on it
    // Enabling the widget again sends Enter and Move at once, without waiting for the mouse to
    // move.
    EXPECT_EQ(log, (Log{"a Enter", "a Move 10,10"}));
}

TEST_F(ManagerTest, CaptureTakesAllMouseInputUntilDroppedOrRemoved)
{
    Ptr panel = Add("panel", {100, 100, 200, 200});
    Ptr knob = Add("knob", {10, 10, 20, 20}, panel.get());
    knob->mId = 3;
    Ptr other = Add("other", {500, 0, 100, 100});
    knob->TakeMouseCapture();
    // With the capture set, the hit search returns the knob for a point far outside it, still in
    // local coordinates: 550 - 110 = 440 and 50 - 110 = -60.
    EXPECT_EQ(HitName(550, 50), "3@440,-60");
    log.clear();
    other->TakeMouseCapture();
    // Taking the capture from another widget tells the one that loses it.
    EXPECT_EQ(log, Log{"knob LostCapture"});
    other->DropMouseCapture();
    EXPECT_EQ(manager.mCaptureWidget, nullptr);
    log.clear();
    knob->TakeMouseCapture();
    panel->RemoveWidget(knob.get());
    EXPECT_EQ(manager.mCaptureWidget, nullptr);
    EXPECT_EQ(log, Log{});  // removal drops the capture without a notice
}

TEST_F(ManagerTest, FocusMovesByClickAndTabAndFollowsTheWindow)
{
    Ptr a = Add("a", {0, 0, 100, 100}), b = Add("b", {200, 0, 100, 100}), c = Add("c", {400, 0, 100, 100});
    // Only this widget asks for focus on a click. The other two get it through the tab links
    // without asking.
    a->mWantsFocus = true;
    a->mTabNext = b.get();
    a->mTabPrev = c.get();
    manager.MouseDown(10, 10, 1);
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(manager.mFocusWidget, a.get());
    EXPECT_TRUE(a->mHasFocus);

    manager.KeyDown(kTab);
    EXPECT_EQ(manager.mFocusWidget, b.get());
    manager.KeyUp(kTab);
    manager.SetFocus(a.get());
    manager.KeyDown(kShift);
    manager.KeyDown(kTab);
    // Shift was pressed before Tab, so the focus follows the previous link instead of the next
    // one.
    EXPECT_EQ(manager.mFocusWidget, c.get());
    EXPECT_FALSE(a->mHasFocus);

    // Losing the window releases every held key once, in ascending order.
    manager.KeyDown(65);
    log.clear();
    manager.AppLostFocus();
    // Key 9 is in the list because the Tab of the Shift+Tab step was never released. The key
    // releases come before LostFocus, while the widget still has the focus.
    EXPECT_EQ(log, (Log{"c KeyUp 9", "c KeyUp 16", "c KeyUp 65", "c LostFocus"}));
    EXPECT_FALSE(manager.IsKeyDown(kShift));
    // The manager remembers the focus widget while the window is inactive, and so can send it
    // GotFocus when the window returns.
    EXPECT_EQ(manager.mFocusWidget, c.get());
    log.clear();
    manager.AppLostFocus();  // already inactive
    manager.AppGotFocus();
    EXPECT_EQ(log, Log{"c GotFocus"});

    manager.SetFocus(Make(log, "detached").get());  // not attached: the focus becomes null
    EXPECT_EQ(manager.mFocusWidget, nullptr);
}

TEST_F(ManagerTest, KeysReachTheFocusAndCtrlTabGoesToTheDefaultTabWidget)
{
    // Empty rectangles will do, since key and wheel events go by focus and not by position.
    Ptr a = Add("a", {}), tabber = Add("tabber", {});
    manager.SetFocus(a.get());
    manager.mDefaultTabWidget = tabber.get();
    log.clear();
    manager.KeyChar(kTab);
    manager.KeyDown(kCtrl);
    manager.KeyChar(kTab);
    manager.KeyUp(kTab);  // not passed on while Ctrl is down
    manager.KeyDown(300);  // passed on, not recorded
    manager.MouseWheel(-2);
    // The first Tab character goes to the focus widget, and the one typed with Ctrl down goes to
    // the default tab widget. The wheel also goes to the focus widget, though the mouse was never
    // over it.
    EXPECT_EQ(log, (Log{"a Char 9", "a KeyDown 17", "tabber Char 9", "a KeyDown 300", "a Wheel -2"}));
    EXPECT_TRUE(manager.IsKeyDown(kCtrl));
    EXPECT_FALSE(manager.IsKeyDown(300));
    manager.ClearKeys();
    EXPECT_FALSE(manager.IsKeyDown(kCtrl));
}

TEST_F(ManagerTest, WidgetsBelowTheModalOneTakeTheBelowModalFlags)
{
    Ptr under = Add("under", {0, 0, 100, 100});
    Ptr modal = Add("modal", {200, 0, 100, 100});
    Ptr over = Add("over", {0, 0, 50, 50});
    manager.mModalWidget = modal.get();
    // These flags are taken only from widgets under the modal one. The order of adding decides who
    // that is: "under" came first and loses both, "over" came last and keeps them.
    manager.mBelowModalFlagsRemove = Fendle::kWidgetUpdate | Fendle::kWidgetMouse;
    manager.UpdateFrame();
    EXPECT_EQ(log, (Log{"modal Update", "over Update"}));
    // At 60,60 only "under" has any area, as "over" ends at 50. At 10,10 both do, and "over" is
    // found.
    EXPECT_EQ(HitName(60, 60), "none");  // under is below the modal widget
    EXPECT_EQ(HitName(10, 10), "0@10,10");
    manager.UpdateFrameF(150.0f);
    EXPECT_EQ(log.back(), "over UpdateF 150");
    EXPECT_EQ(std::count(log.begin(), log.end(), "under UpdateF 150"), 0);
}

TEST_F(ManagerTest, DrawingWalksVisibleChildrenBottomUpAndLeavesThemClean)
{
    Ptr a = Add("a", {0, 0, 10, 10}), hidden = Add("hidden", {}), b = Add("b", {0, 0, 10, 10});
    Ptr inner = Add("inner", {1, 1, 2, 2}, a.get());
    hidden->SetVisible(false);
    log.clear();
    Fendle::Graphics graphics(nullptr);
    manager.DrawScreen(graphics);
    // A parent draws before its children, and siblings draw in the order they were added. The
    // hidden widget is not drawn at all.
    EXPECT_EQ(log, (Log{"a Draw", "inner Draw", "b Draw"}));
    EXPECT_FALSE(a->mDirty);
    EXPECT_FALSE(inner->mDirty);
    // Both values are back at rest after the draw: no current graphics, and a lowest deferred
    // priority that anything deferred later would undercut.
    EXPECT_EQ(manager.mCurrentGraphics, nullptr);
    EXPECT_EQ(manager.mMinDeferredPriority, INT_MAX);
}

namespace {

// The overrides are empty because the tests only need an application object to exist; it must be
// constructed before a command can reach it.
class CommandApp : public Fendle::FendleAppBase {
public:
    void LoadingFinished() override {}
    void ReportError(const char*) override {}
    void RequestQuit() override {}
    void LoadingThreadProc() override {}
    bool InitGame(int, char**) override { return true; }
};

// Subscribes itself to the global command generator on construction and keeps the text of each
// command it hears, in order.
class CommandRecorder : public Ovek::Subscriber<tesk::AppCommand> {
public:
    CommandRecorder() { Ovek::Generator<tesk::AppCommand>::Instance().Subscribe(this, 0); }
    void OnEvent(tesk::AppCommand& command) override { heard.push_back(command.command.str()); }
    std::vector<std::string> heard;
};

// Global because the report hook is a plain function.
std::vector<std::string> gReports;

int RecordReport(const char* text, const char*, unsigned)
{
    gReports.push_back(text);
    return 0;  // neither abort nor ignore: the run goes on and the site stays live
}

} // namespace

TEST_F(ManagerTest, CommandsRiseToTheApplicationAndNotificationsAreAnError)
{
    Ptr panel = Add("panel", {});
    Ptr button = Add("button", {}, panel.get());
    // The command rises from button to panel to manager and finds nobody at the end, so it returns
    // false. The same call returns true once the application exists.
    EXPECT_FALSE(button->Command("Play", button.get()));  // no application yet

    CommandApp app;
    CommandRecorder recorder;
    EXPECT_TRUE(button->Command("Play", button.get()));
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"Play"});

    Ptr loose = Make(log, "loose");
    // The application exists by now, but this widget has no parent, so neither a command nor a
    // notification can rise to it.
    EXPECT_FALSE(loose->Command("Lost", loose.get()));
    EXPECT_FALSE(loose->Notify(loose.get(), 1, 2, nullptr));

    gReports.clear();
    tesk::MessageBoxHook previous = tesk::SetMessageBoxHook(RecordReport);
    // A notification that gets as far as the application counts as handled, hence true, but also
    // raises exactly one error report. The hook is in place only around this call.
    EXPECT_TRUE(button->Notify(button.get(), 1, 2, nullptr));
    tesk::SetMessageBoxHook(previous);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_NE(gReports[0].find("false"), std::string::npos);
}

TEST_F(ManagerTest, TheFingerShowsOverEnabledWidgetsThatAskForIt)
{
    CommandApp app;
    Ptr a = Add("a", {0, 0, 100, 100});
    a->mShowsFinger = true;
    manager.MouseMove(10, 10);
    EXPECT_EQ(app.CursorIndex(), 1);
    manager.MouseMove(300, 10);
    // Leaving the widget for empty screen puts the cursor back from index 1 to 0.
    EXPECT_EQ(app.CursorIndex(), 0);
}

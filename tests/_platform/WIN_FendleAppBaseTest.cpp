// The window layer through the headless back end: what input reaches the widgets, the
// queue's rules, activity with muting, sizes and closing.
#include "AppFixture.h"
#include "tesk/_fendle/AppSound.h"
#include "tesk/_platform/InputTranslate.h"
#include "tesk/_platform/WinMessages.h"
#include "tesk/core/Debug.h"
#include "tesk/thread/MsTimer.h"

using namespace testapp;
using namespace tesk::win;

namespace {

class WindowTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(app->Init(0, nullptr));
        Pass(0);
        app->Widgets().calls.clear();
    }
    Fendle::WIN_FendleAppBase& Layer() { return *static_cast<Fendle::WIN_FendleAppBase*>(app->Platform()); }
    std::vector<std::string> Input()
    {
        std::vector<std::string> out;
        for (const std::string& call : app->Widgets().calls)
            if (call.rfind("Update", 0) != 0 && call != "DrawScreen")
                out.push_back(call);
        return out;
    }
};

} // namespace

TEST_F(WindowTest, KeysAndTypedTextWithTheControlCharactersTheSystemTypes)
{
    Fendle::HeadlessBackend& in = app->Backend();
    in.Key(VK_RETURN);
    in.Key(VK_BACK);
    in.Key(VK_TAB);
    in.Key(VK_ESCAPE);
    in.KeyDown(VK_CONTROL);
    in.Key('C');
    in.Key('V');
    in.KeyUp(VK_CONTROL);
    in.Key('C');  // no character without Ctrl: the text comes as text
    in.Text("a\xC3\xA9\xE2\x82\xAC");
    Pass(20);
    std::vector<std::string> expected = {
        "KeyDown 13", "KeyChar 13", "KeyUp 13", "KeyDown 8", "KeyChar 8", "KeyUp 8",
        "KeyDown 9", "KeyChar 9", "KeyUp 9", "KeyDown 27", "KeyChar 27", "KeyUp 27",
        "KeyDown 17", "KeyDown 67", "KeyChar 3", "KeyUp 67", "KeyDown 86", "KeyChar 22", "KeyUp 86",
        "KeyUp 17", "KeyDown 67", "KeyUp 67", "KeyChar 97", "KeyChar 233", "KeyChar 8364",
    };
    EXPECT_EQ(Input(), expected);
    EXPECT_EQ(app->ModifierBits(), 0);
}

TEST_F(WindowTest, MouseButtonsClickCountsCaptureAndWheel)
{
    Fendle::HeadlessBackend& in = app->Backend();
    in.MouseMove(10, 20);
    in.Click(Fendle::input::kLeft, 10, 20, 1);
    in.Click(Fendle::input::kLeft, 10, 20, 2);
    in.Click(Fendle::input::kRight, 5, 6, 1);
    in.Click(Fendle::input::kRight, 5, 6, 2);
    in.Click(Fendle::input::kMiddle, 7, 8, 1);
    in.Click(Fendle::input::kMiddle, 7, 8, 2);  // a middle double click is not handled
    in.Wheel(240);
    in.Wheel(-120);
    in.Wheel(60);  // less than a notch: 0 steps
    Pass(20);
    std::vector<std::string> expected = {
        "MouseMove 10,20",
        "MouseMove 10,20", "MouseDown 10,20 1", "MouseMove 10,20", "MouseUp 10,20 1",
        "MouseMove 10,20", "MouseDown 10,20 2", "MouseMove 10,20", "MouseUp 10,20 1",
        "MouseMove 5,6", "MouseDown 5,6 -1", "MouseMove 5,6", "MouseUp 5,6 -1",
        "MouseMove 5,6", "MouseDown 5,6 -2", "MouseMove 5,6", "MouseUp 5,6 -1",
        "MouseMove 7,8", "MouseDown 7,8 3", "MouseMove 7,8", "MouseUp 7,8 3",
        "MouseMove 7,8", "MouseUp 7,8 3",
        "MouseWheel 2", "MouseWheel -1", "MouseWheel 0",
    };
    EXPECT_EQ(Input(), expected);

    // Releasing left while right is still held keeps the capture.
    in.ButtonDown(Fendle::input::kLeft, 1, 1);
    in.ButtonDown(Fendle::input::kRight, 1, 1);
    in.ButtonUp(Fendle::input::kLeft, 1, 1);
    Pass(20);
    EXPECT_TRUE(in.IsCaptured());
    in.ButtonUp(Fendle::input::kRight, 1, 1);
    Pass(20);
    EXPECT_FALSE(in.IsCaptured());
}

TEST_F(WindowTest, WindowPixelsMapToTheLogicalScreen)
{
    app->Backend().Resize(512, 384);
    app->Backend().MouseMove(256, 192);
    Pass(20);
    EXPECT_EQ(app->Widgets().Only("MouseMove").back(), "MouseMove 512,384");
}

TEST_F(WindowTest, SizeZeroByZeroKeepsTheAspectAndDividesByNothing)
{
    app->Backend().Resize(0, 0);
    app->Backend().MouseMove(3, 4);
    Pass(20);
    EXPECT_EQ(app->Render()->BackBufferWidth(), 0);
    EXPECT_FALSE(app->Render()->BackAspectDiffers());  // still 4:3
    app->Backend().Resize(800, 600);
    Pass(20);
    EXPECT_EQ(app->Render()->WindowViewport(), Fendle::TRect<int>(0, 0, 800, 600));
}

TEST_F(WindowTest, FocusLossAndMinimisingMuteOnceEachAndRegainUnmutes)
{
    unsigned base = Fendle::MuteCount();
    Fendle::HeadlessBackend& in = app->Backend();
    in.Focus(false);
    Pass(20);
    EXPECT_FALSE(app->IsEffectivelyActive());
    EXPECT_EQ(Fendle::MuteCount(), base + 1);
    EXPECT_EQ(app->Widgets().Only("UpdateFrameF").back(), "UpdateFrameF 0.000000");
    in.Minimize();
    Pass(20);
    EXPECT_EQ(Fendle::MuteCount(), base + 2);
    EXPECT_TRUE(app->IsMinimized());
    in.Restore();
    Pass(20);
    EXPECT_EQ(Fendle::MuteCount(), base);
    EXPECT_TRUE(app->IsEffectivelyActive());
    EXPECT_EQ(std::count(app->events.begin(), app->events.end(), "LostFocus"), 1);
    EXPECT_EQ(std::count(app->events.begin(), app->events.end(), "GotFocus"), 1);
    EXPECT_EQ(app->Widgets().Only("AppLostFocus").size(), 1u);
    EXPECT_EQ(app->Widgets().Only("AppGotFocus").size(), 1u);
}

TEST_F(WindowTest, QueueKeepsOneTimerAndNothingAfterAClose)
{
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_TIMER, 100, 0);
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_TIMER, 100, 0);
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_DISPLAYCHANGE, 0, 0);
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_SYSCOLORCHANGE, 0, 0);
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_CLOSE, 0, 0);
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_KEYDOWN, 'A', 0);
    std::vector<uint32_t> queued;
    for (const auto& record : Layer().Queue())
        queued.push_back(record.message);
    EXPECT_EQ(queued, (std::vector<uint32_t>{WM_TIMER, WM_DISPLAYCHANGE, WM_CLOSE}));
}

TEST_F(WindowTest, CloseRequestShutsDownAndEndsTheLoop)
{
    app->Backend().Close();
    app->Backend().Key('A');  // after the close nothing more is queued
    EXPECT_FALSE(Pass(20));
    EXPECT_TRUE(app->IsQuitting());
    EXPECT_TRUE(app->Widgets().Only("KeyDown").empty());
    EXPECT_TRUE(app->Backend().IsHidden());
}

TEST_F(WindowTest, MouseLeavingTheWindowIsNoticedByTheTimer)
{
    app->Backend().MouseMove(100, 100);
    Pass(20);
    EXPECT_TRUE(app->IsMouseInside());
    app->Backend().WarpPointer(-5, 100);
    Pass(20);
    EXPECT_FALSE(app->IsMouseInside());
    EXPECT_EQ(app->Widgets().Only("MouseExit").size(), 1u);
}

TEST_F(WindowTest, FullScreenSwitchAndWindowsTabBack)
{
    app->CycleScreenMode();
    EXPECT_EQ(app->Windowed(), 0);
    EXPECT_TRUE(app->Backend().IsFullScreen());
    EXPECT_TRUE(app->AspectCorrection());
    app->Backend().KeyDown(146);
    app->Backend().KeyDown(VK_TAB);
    Pass(20);
    EXPECT_EQ(app->Windowed(), 1);
    EXPECT_FALSE(app->Backend().IsFullScreen());
    EXPECT_TRUE(app->Widgets().Only("KeyDown 9").empty());
}

// Switching the screen mode makes the window again: the focus the old window loses on the way
// out is no loss of the game's, unless the new window has not had it by the end of the
// settling time.
TEST_F(WindowTest, AScreenModeSwitchIsNoLossOfFocusUnlessTheLossOutlastsIt)
{
    Fendle::HeadlessBackend& in = app->Backend();
    auto lost = [&] { return std::count(app->events.begin(), app->events.end(), "LostFocus"); };
    app->CycleScreenMode();
    in.Focus(false);
    Pass(20);
    in.Focus(true);
    Pass(20);
    EXPECT_EQ(lost(), 0);
    EXPECT_TRUE(app->IsEffectivelyActive());

    app->CycleScreenMode();
    in.Focus(false);
    Pass(20);
    EXPECT_TRUE(app->IsEffectivelyActive());
    Pass(1000);
    EXPECT_FALSE(app->IsEffectivelyActive());
    EXPECT_EQ(lost(), 1);
}

// A window of the program's own hands the focus over too: the switch of screen mode, and a
// box, which takes the focus and gives it back once answered (the system tells the loss only
// after the box, which holds the main thread). A loss told while the focus is carried, after
// the new window's first focus as well, is no loss; one that outlasts the settling time is.
TEST_F(WindowTest, TheFocusHandedOverWithinTheProgramIsNoLossUnlessItOutlastsTheSettling)
{
    // `busy` ms pass before the first pass of the messages after the hand-over begins (the box
    // read, the game's work after a switch). Each focus told is told `after` ms after the one
    // before it (or that first pass) and comes in a pass of its own; `rest` ms pass at the end.
    struct Told {
        uint32_t after;
        bool gained;
    };
    struct Case {
        const char* name;
        bool box;  // else a switch of screen mode
        uint32_t busy;
        std::vector<Told> told;
        uint32_t rest;
        long lost;
    } cases[] = {
        {"switch, the loss undone", false, 0, {{0, false}, {0, true}}, 0, 0},
        {"switch, the new window's focus lost and given again", false, 0, {{0, true}, {0, false}, {0, true}}, 0, 0},
        {"switch with a long first frame, the loss undone", false, 1500, {{0, false}, {800, true}}, 0, 0},
        {"switch, the loss outlasting it", false, 0, {{0, false}}, 1000, 1},
        {"box, the loss undone", true, 0, {{0, false}, {0, true}}, 0, 0},
        {"box read long, the focus given back late in the settling", true, 5000, {{0, false}, {800, true}}, 0, 0},
        {"box, the loss outlasting it", true, 0, {{0, false}}, 1000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        AppTest::SetUp();
        ASSERT_TRUE(app->Init(0, nullptr));
        Pass(0);
        Fendle::HeadlessBackend& in = app->Backend();
        if (c.box)
            app->MsgBox("A content error", "Title", tesk::kMbOkCancel);
        else
            app->CycleScreenMode();
        tesk::MsTimer::AdvanceVirtualClock(c.busy);
        for (const Told& told : c.told) {
            Pass(told.after);
            in.Focus(told.gained);
            Pass(10);
        }
        Pass(c.rest);
        EXPECT_EQ(std::count(app->events.begin(), app->events.end(), "LostFocus"), c.lost);
        EXPECT_EQ(app->IsEffectivelyActive(), c.lost == 0);
    }
    // Without a hand-over, a loss is the player's at once.
    app->Backend().Focus(false);
    Pass(20);
    EXPECT_FALSE(app->IsEffectivelyActive());
}

TEST_F(WindowTest, SmallWorkAreaStartsMaximised)
{
    app.reset();
    AppTest::SetUp();
    app->Backend().SetWorkArea(Fendle::TRect<int>(0, 0, 1024, 768));
    ASSERT_TRUE(app->Init(0, nullptr));
    EXPECT_EQ(app->Maximized(), 1);
}

TEST_F(WindowTest, WindowSitsCentredThreeEighthsDownTheWorkArea)
{
    struct Case {
        Fendle::TRect<int> work;
        int x, y;
    } cases[] = {
        {{0, 0, 1920, 1080}, 448, 117},     // (1080 - 768) * 384 / 1024 = 117
        {{100, 50, 1600, 1000}, 388, 137},  // offsets of the work area carry over
        {{0, 0, 1028, 780}, 4, 4},          // tight fit: kept 4 pixels inside
    };
    for (const Case& c : cases) {
        app.reset();
        AppTest::SetUp();
        app->Backend().SetWorkArea(c.work);
        ASSERT_TRUE(app->Init(0, nullptr));
        EXPECT_EQ(app->Backend().WindowX(), c.x) << c.work.mWidth << "x" << c.work.mHeight;
        EXPECT_EQ(app->Backend().WindowY(), c.y) << c.work.mWidth << "x" << c.work.mHeight;
    }
}

TEST_F(WindowTest, InstanceNoticeRestoresAMinimisedWindow)
{
    app->Backend().Minimize();
    Pass(20);
    ASSERT_TRUE(app->Backend().IsShownMinimized());
    Layer().WindowProc(Fendle::WIN_FendleAppBase::kMainWindow, WM_INSTANCE_NOTIFY, 0, 0);
    Pass(20);
    EXPECT_FALSE(app->Backend().IsShownMinimized());
    EXPECT_FALSE(app->IsMinimized());
}

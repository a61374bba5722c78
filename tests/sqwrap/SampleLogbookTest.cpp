// The sample game's logbook panel: its prototype from the manifest, its script class from
// the packages, and the page turned by a click on its "Next" button, also as a mouse click
// through the widget manager, seen in the log and in a frame drawn headless.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SampleGame.h"
#include "_fendle/GoldenPicture.h"
#include "core/TempFolder.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/GuiWidgetWrapper.h"
#include "sqwrap/VM.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/GuiMyButton.h"
#include "tesk/_ovek/GuiRes.h"
#include "tesk/core/Debug.h"
#include "tesk/core/Vfs.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/sound/ResourceManager.SoundRes.h"

namespace {

// Takes the place of a real message box: it answers OK at once, so a box raised while content
// loads or a script runs can't hold up the test.
int AnswerBox(const char*, const char*, unsigned) { return tesk::kIdOk; }

// Both tests run against the built sample content with the engine's script API registered. A
// non-null mManager also tells TearDown that SetUp got as far as loading.
class SampleLogbookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(sampletest::MountSampleGame());
        mPreviousHook = tesk::SetMessageBoxHook(&AnswerBox);
        // The manifest's cursor and sound sections come with their entries' code.
        ASSERT_GT(CursorRes::Kind(), 0);
        Fendle::ResourceManager::SoundRes sounds;
        (void)sounds;
        mManager = std::make_unique<Fendle::ResourceManager>();
        Fendle::ResourceManager::ParseContext parse;
        ASSERT_TRUE(mManager->LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
        RegisterEngineScriptApi(*Sqwrap::GetScriptVM());
    }
    void TearDown() override
    {
        // gtest runs TearDown even when SetUp skipped or stopped at a failed mount; mManager is
        // still null then.
        if (!mManager)
            return;
        // The script machine goes while the manager and the mounted files still exist. The panels
        // are locals of the tests, so they have been released by now.
        Sqwrap::DeleteScriptVM();
        mManager.reset();
        tesk::SetMessageBoxHook(mPreviousHook);
        tesk::vfs::Shutdown();
    }

    std::unique_ptr<Fendle::ResourceManager> mManager;
    tesk::MessageBoxHook mPreviousHook = nullptr;
};

// A missing child and a widget of another class both fail the cast and give the marker text, so a
// comparison fails readably instead of crashing.
std::string TextOf(Fendle::Widget* widget)
{
    auto* group = dynamic_cast<Ovek::Gui::WidgetWrapper*>(widget);
    return group != nullptr ? group->mText.str() : "<no group>";
}

} // namespace

TEST_F(SampleLogbookTest, TheNextButtonTurnsThePage)
{
    Fendle::ResourceManager::BaseRes* entry = mManager->LoadRes("GUI_LOGBOOK", Ovek::Gui::Res::Kind());
    Ovek::Gui::Proto* proto = Ovek::Gui::FindResource(entry);
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->mType.str(), "Group");
    boost::intrusive_ptr<Fendle::Widget> panel = Ovek::Gui::Proto::CreateWidget(*proto);
    auto* group = dynamic_cast<Ovek::Gui::WidgetWrapper*>(panel.get());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->mBackImage);
    ASSERT_FALSE(group->mScriptObject.IsNull());
    EXPECT_EQ(TextOf(panel->FindWidget(2)), "Page 1 of 3");
    // rfind with position 0 can match only at the start, which makes this a "begins with" check.
    EXPECT_EQ(TextOf(panel->FindWidget(3)).rfind(" 12 October.", 0), 0u) << "a space before the first line, as before each wrapped one";

    auto* next = dynamic_cast<Ovek::Gui::MyButton*>(panel->FindWidget(5));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->mNormalImage);
    // Calls the button's handler directly with its own id, so this test needs neither a widget
    // manager nor screen coordinates.
    next->ButtonDepress(next->mId);
    EXPECT_EQ(TextOf(panel->FindWidget(2)), "Page 2 of 3");
    EXPECT_EQ(TextOf(panel->FindWidget(3)).rfind(" 13 October.", 0), 0u);

    // The panel fades in over its first updates through the widget's colour.
    panel->UpdateF(100);
    EXPECT_EQ(panel->GetColorOr(0, Ovek::kOpaqueBlack).a, 255);
}

TEST_F(SampleLogbookTest, AClickOnNextReachesTheScriptWhoseAnswerShowsInTheLogAndOnScreen)
{
    TempFolder logFolder;
    tesk::CloseLog();
    tesk::SetLogAppDataFolder(logFolder.Path().c_str());
    ASSERT_TRUE(tesk::OpenLog("logbook"));

    Fendle::ResourceManager::BaseRes* entry = mManager->LoadRes("GUI_LOGBOOK", Ovek::Gui::Res::Kind());
    Ovek::Gui::Proto* proto = Ovek::Gui::FindResource(entry);
    ASSERT_NE(proto, nullptr);
    boost::intrusive_ptr<Fendle::Widget> panel = Ovek::Gui::Proto::CreateWidget(*proto);
    Fendle::WidgetManager manager;
    // Equal rectangles map one to one, so widget positions serve unchanged as mouse coordinates
    // and match the 1024 by 768 picture drawn below.
    manager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
    manager.AddWidget(panel.get());
    manager.UpdateFrameF(100);  // the panel has faded in

    Fendle::Widget* next = panel->FindWidget(5);
    ASSERT_NE(next, nullptr);
    const Fendle::TPoint<int> at = next->GetAbsPos();
    // The middle of the button: a left edge at 600 and a width of 80 would give x = 640.
    const int x = at.x + next->mWidth / 2, y = at.y + next->mHeight / 2;
    manager.MouseMove(x, y);
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
    EXPECT_EQ(TextOf(panel->FindWidget(2)), "Page 2 of 3");

    // The file is read back through a separate stream, so lines still buffered by the log must be
    // written out first.
    tesk::FlushLog();
    std::ifstream file(logFolder / "logbook.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("[SCRIPT-OUT] : Logbook turned to page 2 of 3"), std::string::npos) << log;
    tesk::ReleaseLog();
    tesk::CloseLog();
    tesk::SetLogAppDataFolder("");

    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    auto picture = frame.Draw(1024, 768, 0xFF101820u, [&](Fendle::Graphics& g) { manager.DrawScreen(g); });
    // The page's text has one straight left edge: its first line starts where the wrapped
    // lines below it start.
    auto leftmostInk = [&](int y0, int y1) {
        // Columns are the outer loop, so the first hit is the leftmost dark pixel in rows y0 to y1
        // - 1. Dark means a red channel below 110. The clear colour's red is 0x10, or 16, so bare
        // background would count as ink too: the panel has to cover the scanned area.
        for (int x = 290; x < 420; ++x)
            for (int y = y0; y < y1; ++y)
                if ((goldentest::PixelAt(*picture, x, y) >> 16 & 0xFF) < 110)
                    return x;
        return -1;
    };
    const int firstLine = leftmostInk(324, 350);
    // Fails both for -1, when no ink was found, and for 290, when something dark already fills the
    // first scanned column.
    EXPECT_GT(firstLine, 290);
    // Two pixels of slack allow for differing letter shapes. If the lower band had no ink, its -1
    // would lie far outside that.
    EXPECT_NEAR(firstLine, leftmostInk(352, 400), 2);
    goldentest::ExpectGolden(*picture, "logbook_page_two");
    manager.RemoveWidget(panel.get());
}

// The sample game's Shore level, played through the widget manager: it loads without a
// content error, shows its beach (golden picture), takes clicks on its objects and jumps,
// freezes after missed clicks, and its Toolbox popup zooms open and closes.
#include "LevelTestSupport.h"
#include "Source/Clicks.h"

#include "SampleContentTest.h"
#include "_fendle/GoldenPicture.h"
#include "core/TestDataFiles.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

using goldentest::PixelAt;

// What the location does with the level's mouse events: it counts missed clicks for the
// penalty and holds every click back while the level is frozen.
class PenaltyFeed : public Ovek::Subscriber<GameEvent_OnMouseUp>, public Ovek::Subscriber<GameEvent_MouseClick> {
public:
    explicit PenaltyFeed(Penalty& penalty) : mPenalty(penalty)
    {
        Ovek::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_OnMouseUp& release) override
    {
        if (release.handled)
            mPenalty.ResetTimer();
        else if (release.button == 0)
            mPenalty.OnMissClick();
    }
    void OnEvent(GameEvent_MouseClick& click) override { click.proceed = !mPenalty.IsFrozen(); }

private:
    Penalty& mPenalty;
};

class Jumps : public Ovek::Subscriber<GameEvent_JumpLevel> {
public:
    Jumps() { Ovek::Generator<GameEvent_JumpLevel>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_JumpLevel& jump) override { seen.push_back(jump); }
    std::vector<GameEvent_JumpLevel> seen;
};

class Dialogs : public Ovek::Subscriber<GameEvent_Dialog> {
public:
    Dialogs() { Ovek::Generator<GameEvent_Dialog>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_Dialog& dialog) override { paths.push_back(dialog.path.str()); }
    std::vector<std::string> paths;
};

class ShoreLevelTest : public sampletest::SampleContentTest {
protected:
    void Seed() override
    {
        sampletest::SeedParticles();
        BoardAnima::FrameRandom().Seed(0xDEADDEADu);
    }
    void SetUp() override
    {
        SampleContentTest::SetUp();
        if (!Started())
            return;
        location.folder = "locations\\shore\\";
        location.name = "shore";
        location.cursor = new Level_Cursor("shore");
    }
    void TearDown() override
    {
        if (!resources)
            return;
        manager.RemoveAllWidgets(false, false);
        shore.reset();
        toolbox.reset();
        location.cursor.reset();
        SampleContentTest::TearDown();
        // The other level tests of this program read the test data: mount it again.
        program.Stop();
        ASSERT_TRUE(vfstest::MountTestData());
    }
    // Shows the Shore as the location's current level.
    void ShowShore()
    {
        objtest::ErrorWatch watch;
        shore = FinishedLevel(location, Desc("Shore"));
        // As a level's restore does when a location starts: every object enters its first state.
        for (const GameObjectPtr& object : shore->Objects())
            object->ResetToFirstState();
        manager.AddWidget(shore.get());
        location.current = shore.get();
        shore->SetActive(true, true);
        EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
    }
    // One frame of 20 ms: the game update (the location forwards the mouse position), the
    // widgets and the animation clock.
    void Frame()
    {
        Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
        manager.UpdateFrameF(2);
        tesk::MsTimer::AdvanceVirtualClock(20);
        Ovek::UpdateAnimaClock();
    }
    void MoveTo(int x, int y)
    {
        location.mouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
        manager.MouseMove(x, y);
        Frame();
    }
    void Click(int x, int y)
    {
        location.mouse = TVector2<float>(static_cast<float>(x), static_cast<float>(y));
        clicktest::Click(manager, x, y, [this] { Frame(); });
    }

    TestLocation location;
    Level_BoardPtr shore;
    Level_BoardPtr toolbox;
};

TEST_F(ShoreLevelTest, TheBeachShowsItsObjectsAndAnimations)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    ShowShore();
    ASSERT_EQ(shore->Objects().size(), 30u);
    EXPECT_EQ(location.pending, 1) << "shown, not drawn yet";
    for (int i = 0; i < 3; ++i)
        Frame();
    auto picture =
        frame.Draw(1024, 768, 0xFF000000u, [&](Fendle::Graphics& graphics) { manager.DrawScreen(graphics); });
    EXPECT_EQ(location.pending, 0);
    // The moth's body (#5A4A38 in its recipe) lies at the centre of its animation.
    EXPECT_EQ(PixelAt(*picture, 560, 470), 0xFF5A4A38u);
    // The shell lies on the sand above the belt's strip: its pale peach at its centre, the
    // darker sand below it where the belt reaches.
    EXPECT_GT(PixelAt(*picture, 760, 636) >> 16 & 255, 0xE0u);
    EXPECT_LT(PixelAt(*picture, 760, 668) >> 16 & 255, 0xC8u);
    // The path up the headland passes behind the cottage: the wall's pale plaster (#D8D2C4)
    // at its lower right corner, not the path's sandy tan over it.
    EXPECT_GT(PixelAt(*picture, 730, 292) & 255, 0xB8u);
    goldentest::ExpectGolden(*picture, "shore_level");
}

// The old anchor clicked with empty hands says what it waits for: before the boatman has
// told of it, a word on the anchor; after, that the keeper's finds are to be put back on it;
// with both back, nothing more.
TEST_F(ShoreLevelTest, TheAnchorClickedSaysWhatItWaitsForUntilItsFindsAreBack)
{
    ShowShore();
    Dialogs dialogs;
    auto saidOnClick = [&]() {
        dialogs.paths.clear();
        Click(960, 640);
        return dialogs.paths.empty() ? std::string() : dialogs.paths.back();
    };
    EXPECT_NE(saidOnClick().find("anchor_waiting.xml"), std::string::npos);
    for (const char* name : {"Shore.anchor", "Shore.anchor_waiting"}) {  // as the greeting does
        GameObject* object = shore->FindObject(name);
        ASSERT_NE(object, nullptr) << name;
        object->SetStateByName("told");
    }
    EXPECT_NE(saidOnClick().find("anchor_finds.xml"), std::string::npos);
    shore->FindObject("Shore.anchor")->Finish();
    EXPECT_EQ(saidOnClick(), "");
}

TEST_F(ShoreLevelTest, ClicksReachObjectsAndJumpsAndMissesFreezeTheLevel)
{
    ShowShore();
    Jumps jumps;
    GameObject* crab = shore->FindObject("Shore.crab");
    ASSERT_NE(crab, nullptr);
    Click(860, 610);
    EXPECT_TRUE(crab->IsFinished()) << "a click finishes the crab";
    // The cottage door's lock opened: the door is the way in.
    auto openCottage = [](Level_Board& level) {
        GameObject* door = level.FindObject("Shore.cottage_door");
        GameObject* way = level.FindObject("Shore.to_cottage");
        ASSERT_TRUE(door != nullptr && way != nullptr);
        door->Finish();
        way->SetStateByName("open");
    };
    Click(690, 276);
    ASSERT_EQ(jumps.seen.size(), 1u);
    EXPECT_EQ(jumps.seen[0].level_name, "Lock") << "the lock's close-up first";
    openCottage(*shore);
    Click(690, 276);
    ASSERT_EQ(jumps.seen.size(), 2u);
    EXPECT_EQ(jumps.seen[1].level_name, "Cottage");

    location.penalty = new Penalty;
    PenaltyFeed feed(*location.penalty);
    shore->SetActive(true, false);
    EXPECT_FALSE(location.penalty->IsEnabled()) << "the penalty is for hidden-object levels";
    LevelDesc hidden = Desc("Shore");
    hidden.i_spy = true;
    objtest::ErrorWatch watch;
    Level_BoardPtr spy = FinishedLevel(location, hidden);
    openCottage(*spy);
    spy->SetActive(true, false);
    ASSERT_TRUE(location.penalty->IsEnabled());
    manager.RemoveWidget(shore.get());
    manager.AddWidget(spy.get());
    location.current = spy.get();
    ASSERT_NE(location.penalty->Effect(), nullptr) << "the penalty's effect scene";
    for (int i = 0; i < 5; ++i)
        Click(500, 150);  // the sky: a miss each time
    EXPECT_TRUE(location.penalty->IsFrozen());
    Click(690, 276);
    EXPECT_EQ(jumps.seen.size(), 2u) << "frozen: clicks are held back";
    for (int i = 0; i < 260; ++i) {
        location.penalty->Update(0.02f);
        Frame();
    }
    EXPECT_FALSE(location.penalty->IsFrozen());
    Click(690, 276);
    EXPECT_EQ(jumps.seen.size(), 3u);
    manager.RemoveWidget(spy.get());
}

TEST_F(ShoreLevelTest, TheToolboxPopupZoomsOpenAndClosesByAClickOutside)
{
    ShowShore();
    toolbox = FinishedLevel(location, Desc("Toolbox", true));
    EXPECT_EQ(toolbox->Content().levelRect, Fendle::TRect<int>(312, 234, 400, 300));
    manager.AddWidget(toolbox.get());
    location.current = toolbox.get();
    toolbox->SetActive(true, true);
    Frame();
    EXPECT_FALSE(toolbox->IsPointVisible(500, 400)) << "opening: the mouse passes through";
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_FLOAT_EQ(toolbox->PopupFader()->GetProgress(), 1.0f);
    EXPECT_TRUE(toolbox->IsPointVisible(500, 400));

    Click(100, 100);
    ASSERT_EQ(location.jumps.size(), 1u);
    EXPECT_EQ(location.jumps[0].level_name, "Toolbox");
    EXPECT_FALSE(location.jumps[0].popup);
    // The location answers the close request by fading the popup out.
    toolbox->SetPopupFade(false);
    for (int i = 0; i < 20 && manager.HasWidget(toolbox.get()); ++i)
        Frame();
    EXPECT_FALSE(manager.HasWidget(toolbox.get())) << "closed: the popup took itself out";
    EXPECT_FALSE(toolbox->IsActive());
    EXPECT_TRUE(manager.HasWidget(shore.get()));
}

} // namespace

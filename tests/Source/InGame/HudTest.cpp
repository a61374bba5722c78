// The heads-up display: buttons from the layout, charge times from the settings, saved charge
// and button flags, sliding away and back, and the menu's pause over the in-game board.
#include "InGameTestSupport.h"
#include "Gui/FillingButton.h"
#include "Gui/HudButtons.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "GAME/LocationLoadProgress.h"
#include "Settings/Settings.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ingametest::HudButton;

// The fixture overwrites the global gSettings, which outlives a test, so it keeps a copy and puts
// it back afterwards; otherwise the charge times set here would reach later tests in the same run.
// The first index of each pair belongs to difficulty 0 and the second to difficulty 1, and every
// test starts at difficulty 0.
class HudTest : public ingametest::InGameTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because Game(), used at the end of this method, needs the
        // profile chosen there.
        InGameTest::SetUp();
        mSavedSettings = gSettings;
        gSettings.HintFillUpTime[0] = 60.0f;
        gSettings.HintFillUpTime[1] = 120.0f;
        gSettings.HintTimeStep[0] = 5.0f;
        gSettings.HintTimeStep[1] = 10.0f;
        gSettings.HintFillUpTimeISPY[0] = 45.0f;
        gSettings.HintFillUpTimeISPY[1] = 90.0f;
        gSettings.HintTimeStepISPY[0] = 5.0f;
        gSettings.HintTimeStepISPY[1] = 10.0f;
        Game().Difficulty = 0;
    }
    void TearDown() override
    {
        gSettings = mSavedSettings;
        InGameTest::TearDown();
    }
    // The layout: menu top left, hint bottom left, diary bottom right.
    void WriteLayout(const std::string& extra = "")
    {
        Write("guis/game_gui/game_gui.xml", "<Buttons>" + HudButton("menu", "", "60 40 80 40") +
                                                HudButton("hint", "filling_button", "60 720 80 60") +
                                                HudButton("diary", "diary", "960 720 80 60") + extra + "</Buttons>");
        Mount();
    }

private:
    Settings mSavedSettings;
};

TEST_F(HudTest, TheLayoutMakesEachButtonByItsTypeAndIdAndSkipsTheOthers)
{
    struct Case {
        bool collectors;
        bool survey;
        bool guide;
    };
    // The "sg" button is expected just for the last case: CollectorsEdition must be set and Survey
    // must not.
    const Case cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    // Two of these extras never become buttons: the one with neither id nor type, and "pointer",
    // whose type is known but whose id is not accepted for it.
    WriteLayout(HudButton("", "", "1 1 2 2") + HudButton("sg", "", "500 40 80 40") +
                HudButton("pointer", "filling_button", "500 400 80 40") + HudButton("photo", "photo", "800 40 80 40") +
                HudButton("flash_light", "flash_light", "900 40 80 40") +
                HudButton("skip_puzzle", "filling_button", "160 720 80 60"));
    for (const Case& c : cases) {
        Props()["CollectorsEdition"] = c.collectors;
        Props()["Survey"] = c.survey;
        Gui_Board hud(nullptr, "shore", 0, nullptr);
        std::vector<std::string> ids;
        for (const auto& button : hud.Buttons())
            ids.push_back(button->GetId().str());
        std::vector<std::string> expected{"menu", "hint", "diary"};
        if (c.guide)
            expected.push_back("sg");
        // These three are expected in every case and after "sg", because the display keeps its
        // buttons in the order of the layout.
        for (const char* id : {"photo", "flash_light", "skip_puzzle"})
            expected.push_back(id);
        EXPECT_EQ(ids, expected) << c.collectors << c.survey;
        EXPECT_NE(dynamic_cast<DiaryButton*>(hud.FindButton("diary")), nullptr);
        EXPECT_NE(dynamic_cast<PhotoButton*>(hud.FindButton("photo")), nullptr);
        EXPECT_NE(dynamic_cast<FlashLight*>(hud.FindButton("flash_light")), nullptr);
        EXPECT_EQ(hud.GetHintButton(), hud.FindButton("hint"));
        EXPECT_EQ(hud.GetSkipButton(), hud.FindButton("skip_puzzle"));
        EXPECT_TRUE(hud.FindButton("menu")->AnnounceClicks);
    }
}

TEST_F(HudTest, TheHintChargeTakesLongerFurtherOnAndHarderAndFasterOnFindListLevels)
{
    WriteLayout();
    {
        // A location without saved charge starts full.
        Gui_Board fresh(nullptr, "lamp_room", 2, nullptr);
        EXPECT_TRUE(fresh.GetHintButton()->IsFull());
    }
    // Writing to the record gives "shore" a saved charge of zero, so its button starts empty,
    // unlike the full one above.
    Record().HintPercent = 0;
    Gui_Board hud(nullptr, "shore", 2, nullptr);
    // The base time plus two steps for the constructor's 2: 60 + 2 * 5 = 70 seconds.
    EXPECT_FLOAT_EQ(hud.HintFillTime(), 70.0f);
    // On a find-list level the full charge should take 45 + 2 * 5 = 55 seconds. The button keeps
    // its period of 70, so time has to run 70 / 55, about 1.27 times, as fast.
    EXPECT_FLOAT_EQ(hud.IspyHintRate(), 70.0f / 55.0f);
    FillingButton* hint = hud.GetHintButton();
    ASSERT_NE(hint, nullptr);
    EXPECT_FLOAT_EQ(hint->Period(), 70.0f);
    // UpdateF counts in hundredths of a second: 3500 is 35 seconds, half of the period.
    hint->UpdateF(3500.0f);
    EXPECT_FLOAT_EQ(hint->GetPercent(), 50.0f);
    hud.SetISpyLevel(true);
    hint->UpdateF(1000.0f);
    // The 35 seconds already charged stay as they are, and only the 10 new ones are multiplied,
    // giving about 12.7 more and 47.7 in all.
    EXPECT_NEAR(hint->Filled(), 35.0f + 10.0f * 70.0f / 55.0f, 1e-3);
    // The difficulty changes the period and keeps the charged fraction.
    Ovek::Generator<GameEvent_ChangeDifficulty>::Raise(GameEvent_ChangeDifficulty{1});
    // Difficulty 1 gives 120 + 2 * 10 = 140 seconds. About 68 percent was charged under the old
    // period, and the same percentage must remain under the new one.
    EXPECT_FLOAT_EQ(hint->Period(), 140.0f);
    EXPECT_NEAR(hint->GetPercent(), (35.0f + 10.0f * 70.0f / 55.0f) / 70.0f * 100.0f, 1e-3);
}

TEST_F(HudTest, SavedChargeAndButtonFlagsComeBackOnlyWhenTheButtonCountMatches)
{
    WriteLayout();
    Record().HintPercent = 40;
    // One flag per button in layout order, where 1 means hidden: the menu is shown, the hint and
    // the diary are not.
    Record().GUIButtons = tesk::vector<char>{0, 1, 1};
    {
        Gui_Board hud(nullptr, "shore", 0, nullptr);
        EXPECT_FLOAT_EQ(hud.GetHintButton()->GetPercent(), 40.0f);
        EXPECT_FALSE(hud.FindButton("menu")->IsHidden());
        EXPECT_TRUE(hud.FindButton("hint")->IsHidden());
        // The fraction is dropped on saving, not rounded, so 72.9 is stored as 72.
        hud.GetHintButton()->SetPercent(72.9f);
        hud.FindButton("menu")->SetHidden(true);
        hud.Save("shore");
        EXPECT_EQ(Record().HintPercent, 72u);
        EXPECT_EQ(Record().GUIButtons, (tesk::vector<char>{1, 1, 1}));
    }
    // Two flags cannot be matched to three buttons, so the whole set is ignored. The menu's flag
    // is 1 here, yet the button stays visible.
    Record().GUIButtons = tesk::vector<char>{1, 1};
    Gui_Board other(nullptr, "shore", 0, nullptr);
    EXPECT_FALSE(other.FindButton("menu")->IsHidden());
}

TEST_F(HudTest, HidingSendsTheButtonsToTheNearerEdgeAndTheDisplayComesBackOnItsOwn)
{
    WriteLayout();
    Props()["GUI_MaxHidingTime"] = 3.0f;
    boost::intrusive_ptr<Gui_Board> hud(new Gui_Board(nullptr, "shore", 0, nullptr));
    manager.AddWidget(hud.get());
    const int menuY = hud->FindButton("menu")->mY;
    const int hintY = hud->FindButton("hint")->mY;
    EXPECT_FALSE(hud->IsPointVisible(512, 384));  // clicks pass between the buttons

    GameEvent_ShowHUD hide;
    hide.show = false;
    hide.period = 0.5f;
    Ovek::Generator<GameEvent_ShowHUD>::Raise(hide);
    // Half of the 0.5 second period: the menu, near the top, is 75 pixels higher, and the hint,
    // near the bottom, 75 lower.
    Step(0.25f);
    Ovek::Generator<GameEvent_ShowHUD>::Raise(hide);  // dropped while the slide runs
    // While the buttons slide, the display also takes the points between them.
    EXPECT_TRUE(hud->IsPointVisible(512, 384));
    EXPECT_EQ(hud->FindButton("menu")->mY, menuY - 75);
    EXPECT_EQ(hud->FindButton("hint")->mY, hintY + 75);
    Step(0.25f);
    EXPECT_FALSE(hud->IsTransitionRunning());
    EXPECT_EQ(hud->FindButton("menu")->mY, menuY - Gui_Board::kSlideDistance);
    EXPECT_EQ(hud->FindButton("hint")->mY, hintY + Gui_Board::kSlideDistance);
    EXPECT_TRUE(manager.HasWidget(hud->InputCatcher()));

    // After the longest hiding time, counted from the hide request, it shows itself again
    // over one second.
    Step(2.25f);
    // 0.25 + 0.25 + 2.25 = 2.75 seconds have passed since the request, just short of the 3
    // allowed. The next quarter second reaches the limit.
    EXPECT_FALSE(hud->IsShown());
    Step(0.25f);
    EXPECT_TRUE(hud->IsShown());
    Step(1.0f);
    EXPECT_EQ(hud->FindButton("menu")->mY, menuY);
    EXPECT_EQ(hud->FindButton("hint")->mY, hintY);
    EXPECT_FALSE(manager.HasWidget(hud->InputCatcher()));

    // A period of 0 completes on the next update.
    hide.period = 0.0f;
    Ovek::Generator<GameEvent_ShowHUD>::Raise(hide);
    Step(0.01f);
    EXPECT_FALSE(hud->IsTransitionRunning());
    EXPECT_EQ(hud->FindButton("menu")->mY, menuY - Gui_Board::kSlideDistance);
    // The manager belongs to the fixture and outlives the local pointer, so the display is taken
    // out before the pointer goes.
    manager.RemoveWidget(hud.get());
}

TEST_F(HudTest, TheMenuButtonPausesTheDisplayAndDarkensTheBoardUntilTheMenuAnswersBack)
{
    WriteLayout();
    boost::intrusive_ptr<Game_Board> board(new Game_Board);
    LocationLoadProgress progress;
    progress.stop = false;
    ASSERT_TRUE(board->SetUpLocation("shore", progress));
    EXPECT_EQ(progress.done.load(), progress.total.load());
    manager.AddWidget(board.get());
    Gui_Board* hud = board->GetHud();
    ASSERT_NE(hud, nullptr);

    Click(60, 40);  // the menu button
    EXPECT_TRUE(hud->IsPaused());
    EXPECT_TRUE(hud->GetHintButton()->IsPaused());
    EXPECT_TRUE(hud->IsPointVisible(512, 384));
    EXPECT_TRUE(board->GetPauseOverlay().IsPointVisible(512, 384));
    Step(1.0f);
    EXPECT_FLOAT_EQ(board->GetPauseOverlay().Fade().Fader().Current().a, float(PauseAndFade::kPausedAlpha));
    // If pauses were counted, the single answer below would leave the display paused.
    Click(60, 40);  // a second pause does not nest
    hud->OnMenuAnswer("back");
    EXPECT_FALSE(hud->IsPaused());
    EXPECT_FALSE(hud->GetHintButton()->IsPaused());
    // No update runs between the answer and this check: the overlay lets clicks through at once,
    // without waiting for its fade back.
    EXPECT_FALSE(board->GetPauseOverlay().IsPointVisible(512, 384));
    manager.RemoveWidget(board.get());
}

} // namespace

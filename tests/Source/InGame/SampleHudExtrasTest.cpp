// The sample's Shore inside the in-game screen, for what the display and the location do
// together: a click on the display drops what the cursor carries, the torn map's help
// screen and the skip button in the hidden hint's place, the strategy guide of the
// collector's edition, the sliding panel held during the penalty's freeze, the level shown
// under the mouse, "Light" shown only with the lantern hung in the boathouse, and the
// display's hidden state saved with the location and given back by its restore.
#include "AppGlobals.h"
#include "GameApp.h"
#include "Gui/FillingButton.h"
#include "Gui/GuiNodeButton.h"
#include "Gui/SG_Widget.h"
#include "GAME/Level_Board.h"
#include "GAME/Level_Cursor.h"
#include "InGame/Game_Board.h"
#include "InGame/Gui_Board.h"
#include "GAME/Penalty.h"
#include "InGame/HelpWidget.h"
#include "InGame/Zadvizhka.h"
#include "Location/LocationBoard.h"
#include "GAME/LocationLoadProgress.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "SampleAppTest.h"
#include "Source/Clicks.h"
#include "_fendle/GoldenPicture.h"
#include "core/TempFolder.h"
#include "sqwrap/EngineScriptApi.h"
#include "sqwrap/VM.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppPaths.h"
#include "tesk/misc/AppProps.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/TeskThread.h"

#include <gtest/gtest.h>

#include "SampleGame.h"

#include <memory>
#include <string>
#include <vector>

extern bool gCollectorsEdition;

namespace {

class TextCollector : public Ovek::SGxSimpleVisitor {
public:
    using Ovek::SGxSimpleVisitor::visit;
    void visit(Ovek::SGxText& node) override { texts.push_back(node.text().str()); }
    std::vector<std::string> texts;
};

// The collector's edition's Shore shown in the in-game screen, its opening fade over, ready
// for clicks; what the display and the location do together starts from there.
class SampleHudExtrasTest : public sampletest::SampleAppTest {
protected:
    SampleHudExtrasTest() : SampleAppTest("hudextrastest") {}

    void SetUp() override
    {
        SampleAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        location = board->GetLocationBoard();
        ASSERT_NE(location, nullptr);
        hud = board->GetHud();
        ASSERT_NE(hud, nullptr);
        Step(2.1f);  // the fade-in, which holds clicks back too
        // A level added to the screen holds clicks back until it has been drawn once.
        Draw();
        ASSERT_TRUE(board->IsFadeInFinished());
        ASSERT_TRUE(location->NoLevelPending());
        shore = location->GetActiveLevel();
        ASSERT_EQ(shore->GetLevelName(), "Shore");
    }
    void BeforeApp() override
    {
        RegisterEngineScriptApi(*Sqwrap::GetScriptVM());
        gCollectorsEdition = true;
    }
    void AdjustProps(tesk::AppProps& properties) override
    {
        properties["CollectorsEdition"] = true;
        properties["UsePenalty"] = true;
    }
    void AfterLoad() override
    {
        // The end of the game group's loading makes the guide's host (the loading thread's
        // busy mark is what it takes back).
        Fendle::gBusyCount.fetch_add(1);
        app->LoadingThreadCompleted();
        ASSERT_NE(app->StrategyGuide(), nullptr);
    }
    void AfterApp() override
    {
        gCollectorsEdition = false;
        Sqwrap::DeleteScriptVM();
    }

    void ClickButton(const char* id)
    {
        GuiNodeButton* button = hud->FindButton(nstd::string(id));
        ASSERT_NE(button, nullptr) << id;
        Click(hud->mX + button->mX + button->mWidth / 2, hud->mY + button->mY + button->mHeight / 2);
    }
    // The torn map opened over the Shore as a popup, shown and settled.
    void OpenTheMap() { OpenPopup("Map"); }
    // A popup level opened over the Shore, shown and settled.
    void OpenPopup(const char* name)
    {
        GameEvent_JumpLevel open;
        open.level_name = name;
        open.popup = true;
        Ovek::GenerateEvent(open);
        Step(0.1f);
        Draw();
        Step(1.5f);
        ASSERT_NE(location->GetOpenPopupLevel(), nullptr);
    }

    LocationBoard* location = nullptr;
    Gui_Board* hud = nullptr;
    Level_Board* shore = nullptr;
};

// The net is carried; a left click on the hint button (a command that keeps it otherwise)
// puts it back.
TEST_F(SampleHudExtrasTest, AClickOnTheDisplayDropsTheCarriedObject)
{
    Selectable* net = shore->FindObject(nstd::string("Shore.net"));
    ASSERT_NE(net, nullptr);
    Selected_Obj* held = board->GetLevelCursor()->GetSelectedObj();
    ASSERT_TRUE(held->Select(net));
    ASSERT_EQ(held->GetCarried(), net);
    ClickButton("hint");
    EXPECT_EQ(held->GetCarried(), nullptr) << "a click on the display drops the carried object";
}

// The torn map is a puzzle: the display offers help instead of the hint, and the help screen
// shows the map's help scene with the common strings until the next release.
TEST_F(SampleHudExtrasTest, APuzzlesHelpScreenShowsItsHelpSceneUntilTheNextClick)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheMap());
    EXPECT_TRUE(location->GetOpenPopupLevel()->Puzzle().mode);
    EXPECT_FALSE(hud->FindButton("help")->IsHidden());
    EXPECT_TRUE(hud->FindButton("hint")->IsHidden());
    ClickButton("help");
    HelpWidget* help = hud->GetHelpScreen();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(hud->HasWidget(help));
    ASSERT_NE(help->Scene(), nullptr);
    TextCollector texts;
    help->Scene()->accept(texts);
    EXPECT_EQ(texts.texts.size(), 5u);
    EXPECT_EQ(texts.texts.front(), "The torn map");
    for (const std::string& text : texts.texts)
        EXPECT_NE(text, HelpWidget::kMissingText);
    // The help panel covers what lies below it: its picture alone is the golden one.
    auto picture = Draw();
    goldentest::ExpectGolden(*goldentest::Crop(*picture, 192, 224, 640, 320), "help_map");
    // The help panel's gold rule across its top edge (#C8963A).
    const uint32_t rule = goldentest::RgbAt(*picture, 512, 226);
    EXPECT_GT(int(rule >> 16), 0x90) << std::hex << rule;
    EXPECT_LT(int(rule & 255), 0x40) << std::hex << rule;
    Click(800, 600);
    EXPECT_EQ(hud->GetHelpScreen(), nullptr);
}

// The skip button takes the hidden hint's place: a click there before it has charged neither
// hints nor closes the popup; charged, it lays the map out.
TEST_F(SampleHudExtrasTest, TheSkipButtonInTheHintsPlaceLaysAPuzzleOutOnceCharged)
{
    ASSERT_NO_FATAL_FAILURE(OpenTheMap());
    Level_Board* map = location->GetOpenPopupLevel();
    auto* skip = dynamic_cast<FillingButton*>(hud->FindButton(nstd::string("skip_puzzle")));
    ASSERT_NE(skip, nullptr);
    ASSERT_FALSE(skip->IsFull());
    ClickButton("hint");
    Step(1.0f);
    EXPECT_EQ(location->GetOpenPopupLevel(), map) << "the popup stays open";
    EXPECT_TRUE(map->Puzzle().mode);
    board->FillSkipButton();
    Step(0.5f);
    ClickButton("skip_puzzle");
    EXPECT_TRUE(map->Puzzle().skipped);
    EXPECT_FALSE(map->Puzzle().mode);
    location->ShowPopup(nstd::string("Map"), false);
    Step(1.0f);
}

// The cottage door's lock is a puzzle too: its help screen tells how the dials turn, and the
// skip in the hint's place, charged and clicked, turns the geared dials to the anchor's
// signs; the hasp drops, the door opens and the close-up closes with help and skip put away.
TEST_F(SampleHudExtrasTest, TheLocksHelpAndSkipSetItsDialsAndOpenTheDoor)
{
    ASSERT_NO_FATAL_FAILURE(OpenPopup("Lock"));
    Level_Board* lock = location->GetOpenPopupLevel();
    ASSERT_EQ(lock->GetLevelName(), "Lock");
    EXPECT_TRUE(lock->Puzzle().mode);
    ClickButton("help");
    HelpWidget* help = hud->GetHelpScreen();
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->Scene(), nullptr);
    TextCollector texts;
    help->Scene()->accept(texts);
    ASSERT_EQ(texts.texts.size(), 5u);
    EXPECT_EQ(texts.texts.front(), "The ring lock");
    EXPECT_EQ(texts.texts.back(), "Click to go back to the lock");
    Click(800, 600);
    EXPECT_EQ(hud->GetHelpScreen(), nullptr);
    auto* skip = dynamic_cast<FillingButton*>(hud->FindButton(nstd::string("skip_puzzle")));
    ASSERT_NE(skip, nullptr);
    board->FillSkipButton();
    Step(0.5f);
    ClickButton("skip_puzzle");
    EXPECT_TRUE(lock->Puzzle().skipped);
    for (int i = 0; i < 40 && location->GetOpenPopupLevel() != nullptr; ++i)
        Step(0.1f);
    EXPECT_EQ(location->GetOpenPopupLevel(), nullptr) << "the close-up closed once the hasp dropped";
    GameObject* door = shore->FindObject(nstd::string("Shore.cottage_door"));
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->IsFinished()) << "the door unlocked";
    EXPECT_TRUE(skip->IsHidden()) << "nothing left to skip";
    EXPECT_TRUE(hud->FindButton("help")->IsHidden());
}

// The strategy guide (collector's edition): the "sg" button opens it over the display at the
// page the profile keeps; its close answer takes it away.
TEST_F(SampleHudExtrasTest, TheGuideButtonOpensTheStrategyGuideOverTheDisplay)
{
    ClickButton("sg");
    SG_Widget* guide = app->StrategyGuide();
    EXPECT_TRUE(hud->HasWidget(guide));
    EXPECT_NE(guide->State().pageWidget, nullptr);
    EXPECT_NE(guide->State().guidePath.str().find("CEGuideWidget.gui.xml"), std::string::npos);
    // Its close tab lies clear of the display's buttons around it.
    const GuiNodeButton* close = guide->CloseButton();
    ASSERT_NE(close, nullptr);
    for (const char* id : {"menu", "task_list", "sg", "diary", "photo", "hint", "flash_light"}) {
        const GuiNodeButton* button = hud->FindButton(nstd::string(id));
        ASSERT_NE(button, nullptr) << id;
        const int left = hud->mX + button->mX, top = hud->mY + button->mY;
        const bool apart = close->mX >= left + button->mWidth || left >= close->mX + close->mWidth ||
                           close->mY >= top + button->mHeight || top >= close->mY + close->mHeight;
        EXPECT_TRUE(apart) << id << " under the close tab at " << close->mX << "," << close->mY;
    }
    guide->OnButton(SG_Widget::kCloseId);
    EXPECT_FALSE(hud->HasWidget(guide));
}

// Stepping to the Cottage with the mouse over the screen: the level shown counts the mouse
// inside at once, the level left does not. The Cottage is a find-list level, where random
// clicking freezes the play: the sliding panel takes no click until the freeze is over.
TEST_F(SampleHudExtrasTest, TheLevelShownCountsTheMouseInsideAndAFreezeHoldsTheSlidingPanel)
{
    // The pointer over the display's guide button, where the player last clicked.
    ClickButton("sg");
    app->StrategyGuide()->OnButton(SG_Widget::kCloseId);
    location->StepLevel(true);
    Level_Board* cottage = location->GetActiveLevel();
    ASSERT_EQ(cottage->GetLevelName(), "Cottage");
    EXPECT_TRUE(cottage->IsMouseInside());
    EXPECT_FALSE(shore->IsMouseInside());
    Step(0.02f);
    Draw();
    ASSERT_NE(location->GetPenalty(), nullptr);
    ASSERT_TRUE(location->GetPenalty()->IsEnabled());
    ASSERT_NE(board->GetZadvizhka(), nullptr);
    for (int miss = 0; miss < 5; ++miss)
        Ovek::GenerateEvent(GameEvent_OnMouseUp{512, 100, 0, false});
    EXPECT_TRUE(location->GetPenalty()->IsFrozen());
    EXPECT_TRUE(board->GetZadvizhka()->mDisabled);
    Step(5.1f);
    EXPECT_FALSE(location->GetPenalty()->IsFrozen());
    EXPECT_FALSE(board->GetZadvizhka()->mDisabled);
    location->StepLevel(false);
    Step(0.02f);
    Draw();
}

// "Light" shows only where the player has a light to switch: hidden on the Shore, where a
// click at its place lights nothing, and in the dark boathouse; the lit lantern hung on its
// hook shows it, drawn over the dark, and the way out hides it again.
TEST_F(SampleHudExtrasTest, TheLightButtonShowsOnlyWhileTheLanternHangsInTheBoathouse)
{
    GuiNodeButton* light = hud->FindButton(nstd::string("flash_light"));
    ASSERT_NE(light, nullptr);
    ASSERT_NE(location->GetOrbLight(), nullptr);
    EXPECT_TRUE(light->IsHidden()) << "on the Shore";
    Click(hud->mX + light->mX + light->mWidth / 2, hud->mY + light->mY + light->mHeight / 2);
    Step(0.5f);
    EXPECT_FALSE(location->GetOrbLight()->IsOn()) << "no light on the Shore";

    location->ShowLevelByName(nstd::string("Boathouse"));
    Step(3.0f);
    Draw();
    Step(0.5f);
    ASSERT_EQ(location->GetActiveLevel()->GetLevelName(), "Boathouse");
    EXPECT_TRUE(light->IsHidden()) << "in the dark boathouse";
    auto dark = Draw();

    Ovek::GenerateEvent(GameEvent_ChangeState{"Boathouse.hook", "lit"});  // as the lantern hung
    Step(1.5f);
    EXPECT_FALSE(light->IsHidden()) << "the lantern on its hook";
    EXPECT_TRUE(location->GetOrbLight()->IsOn());
    auto lit = Draw();
    // The button's gold rim on its left edge, where the dark was.
    const uint32_t before = goldentest::RgbAt(*dark, 950, 44), after = goldentest::RgbAt(*lit, 950, 44);
    EXPECT_GT(int(after >> 16 & 0xFF), int(before >> 16 & 0xFF) + 60) << std::hex << before << " " << after;

    location->ShowLevelByName(nstd::string("Shore"));
    Step(3.0f);
    EXPECT_TRUE(light->IsHidden()) << "back on the Shore";
}

// Hidden by an action for five seconds, the display's state goes into the location's record;
// a restore gives it back, hidden with the time already spent.
TEST_F(SampleHudExtrasTest, TheDisplaysHiddenStateIsSavedWithTheLocationAndRestored)
{
    Ovek::GenerateEvent(GameEvent_ShowHUD{false, 0.0f, 0.5f});
    Step(5.0f);
    EXPECT_FALSE(hud->IsShown());
    board->SaveState(false);
    LocationState* record =
        GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState(nstd::string("shore"));
    EXPECT_FALSE(record->ShowHUD);
    EXPECT_NEAR(record->GUIHidingTime, 5.0f, 0.05f);
    Ovek::GenerateEvent(GameEvent_ShowHUD{true, 0.0f, 0.5f});
    Step(1.0f);
    ASSERT_TRUE(hud->IsShown());
    record->GUIHidingTime = 30.0f;
    LocationLoadProgress progress;
    progress.stop = false;
    location->RestoreState(progress);
    Step(0.1f);
    EXPECT_FALSE(hud->IsShown());
    EXPECT_NEAR(hud->HiddenTimer(), 30.1f, 0.05f);
}

// A save made while a close-up is open (the end of a passage, say) writes nothing: the
// location is saved as it was before the close-up opened. Leaving the board closes the
// close-up and saves.
TEST_F(SampleHudExtrasTest, NoSaveWhileACloseUpIsOpenUntilTheBoardIsLeft)
{
    location->ShowLevelByName(nstd::string("Cottage"));
    Step(3.0f);
    Draw();
    Step(0.5f);
    Level_Board* cottage = location->GetActiveLevel();
    ASSERT_EQ(cottage->GetLevelName(), "Cottage");
    cottage->OpenOrCloseContainer(nstd::string("Cottage.drawer"), true, 0.0f);
    ASSERT_TRUE(cottage->HasOpenContainer());
    LocationState* record =
        GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState(nstd::string("shore"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->ShowHUD);
    Ovek::GenerateEvent(GameEvent_ShowHUD{false, 0.0f, 0.5f});
    Step(1.0f);
    board->SaveState(false);
    EXPECT_TRUE(record->ShowHUD) << "nothing written while the drawer is open";
    board->SaveState(true);
    EXPECT_FALSE(cottage->HasOpenContainer());
    EXPECT_FALSE(record->ShowHUD);
}

} // namespace

// The location board over small levels: building with a completed level left out, jumps
// with their transition, delayed jumps that fall due during one, popups, direct steps,
// wrong-click dialogs, and the saved game that resumes a location without its entry trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Hints/Hint.h"
#include "Location/LocationBoard.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ListWidget.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/core/Debug.h"
#include "GAME/LocationLoadProgress.h"
#include "Source/GameObjects/ObjectTestSupport.h"
#include "LocationTestSupport.h"
#include "Profile/LocationState.h"
#include "Profile/ProfileManager.h"
#include "core/TempFolder.h"
#include "gamelib/GameUpdate.h"
#include "tesk/core/FileSystem.h"
#include "tesk/core/Generator.h"
#include "tesk/misc/AppPaths.h"

namespace {

// Every level says when it is entered and left, through the hint-state event.
std::string LevelFile(const std::string& name, const std::string& extra = "")
{
    return "<Scene>" + extra + "<Enter><SetHintState name=\"enter_" + name + "\"/></Enter>"
           "<Leave><SetHintState name=\"leave_" + name + "\"/></Leave></Scene>";
}

class Trail : public Ovek::Subscriber<GameEvent_HintState>, public Ovek::Subscriber<GameEvent_Dialog> {
public:
    Trail()
    {
        Ovek::Generator<GameEvent_HintState>::Instance().Subscribe(this, 0);
        Ovek::Generator<GameEvent_Dialog>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_HintState& record) override { said.push_back(record.name.str()); }
    void OnEvent(GameEvent_Dialog& record) override { said.push_back("dialog " + record.path.str()); }
    std::vector<std::string> said;
};

class LocationBoardTest : public locationtest::LocationFilesTest {
protected:
    void SetUp() override
    {
        LocationFilesTest::SetUp();
        for (const char* level : {"A", "B", "C", "P", "Q"})
            vfstest::WriteFile(Dirs() / "locations/Test" / level / "gameobjects.xml", LevelFile(level));
        Put("locations/Test/Location.xml",
            "<Location><Levels><Level path=\"A\"/><Level path=\"B\"/><Level path=\"P\" popup=\"true\"/>"
            "<Level path=\"C\"/><Level path=\"Q\" popup=\"true\"/></Levels></Location>");
        ASSERT_TRUE(desc.Load(tesk::vfs::Path("./locations/"), "Test"));
        gSettings.TransitionLevelTime = 0.5f;
        StartProfiles();
        progress.stop = false;
    }
    void TearDown() override
    {
        ProfileManagerHolder::Destroy();
        tesk::AppPaths::Destroy();
        if (!previousAppData.empty())
            setenv("APPDATA", previousAppData.c_str(), 1);
        else
            unsetenv("APPDATA");
        LocationFilesTest::TearDown();
    }
    // The program's profile manager over the temporary folder, one player in story mode.
    void StartProfiles()
    {
        if (const char* saved = std::getenv("APPDATA"); saved != nullptr && previousAppData.empty())
            previousAppData = saved;
        setenv("APPDATA", userData.Path().c_str(), 1);
        if (tesk::AppPaths::Instance() == nullptr) {
            const char* argv[] = {"/opt/game/vantrel"};
            tesk::AppPaths::Create(1, argv);
            tesk::AppPaths::Instance()->SetTitle(nstd::string("LocationTest"));
            tesk::AppPaths::Update(1, argv);
            tesk::CreateFolders(tesk::AppPaths::Instance()->AppDataFolder().Text());
        }
        ProfileManagerHolder::Create("Profiles.xml");
        ChooseProfile(nstd::string("Ann"));
        GetProfileManager()->GetCurrentProfileForWrite().gameState.GameMode = ProfileGameState::kModeStory;
    }
    LocationState& Record()
    {
        return *GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState(nstd::string("Test"));
    }
    LocationBoardPtr Build()
    {
        LocationBoardPtr board(new LocationBoard(nullptr, &desc, progress));
        board->RestoreState(progress);
        return board;
    }
    // Frames of 20 ms.
    static void Run(LocationBoard& board, float seconds)
    {
        for (int i = 0; i < int(seconds * 50 + 0.5f); ++i)
            board.UpdateF(2.0f);
    }
    static GameEvent_JumpLevel Jump(const char* level, float delay = 0.0f)
    {
        GameEvent_JumpLevel jump;
        jump.level_name = level;
        jump.side = 1;
        jump.delay = delay;
        return jump;
    }
    static bool ClickGoesThrough()
    {
        return Ovek::GenerateEvent(GameEvent_MouseClick{}).proceed;
    }

    LocationDesc desc;
    LocationLoadProgress progress;
    TempFolder userData;
    std::string previousAppData;
    Trail trail;
};

TEST_F(LocationBoardTest, CompletedLevelsAreNotBuiltAndTheSavedLevelIsShown)
{
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLevelState(nstd::string("Test"), nstd::string("B"))->completed = true;
    Record().CurrentLevel = 1;
    LocationBoardPtr board = Build();
    ASSERT_EQ(board->Levels().size(), 2u);
    EXPECT_EQ(board->Popups().size(), 2u);
    // The saved index counts in the shorter list: the second level built is C.
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "C");
    EXPECT_EQ(board->GetCurrentLevel(), board->GetActiveLevel());
    EXPECT_GE(progress.total.load(), progress.done.load());
    EXPECT_GT(progress.done.load(), 0);

    // An index out of range falls back to the first level.
    Record().CurrentLevel = 7;
    LocationBoardPtr again = Build();
    EXPECT_EQ(again->GetCurrentIndex(), 0);
}

TEST_F(LocationBoardTest, AJumpRunsItsTransitionAndTheSavedGameResumesWithoutTheEntryTrigger)
{
    {
        LocationBoardPtr board = Build();
        EXPECT_EQ(trail.said, (std::vector<std::string>{"enter_A"}));  // a fresh location runs it
        trail.said.clear();

        Ovek::GenerateEvent(Jump("B"));
        Ovek::GenerateEvent(Jump("Elsewhere"));  // not a level of this location: never queued
        EXPECT_EQ(board->PendingJumps().size(), 1u);
        Run(*board, 0.02f);
        EXPECT_TRUE(board->IsTransitionRunning());
        EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "B");
        EXPECT_EQ(trail.said, (std::vector<std::string>{"leave_A", "enter_B"}));
        EXPECT_FALSE(ClickGoesThrough());

        // A delayed jump that falls due while the transition runs waits for its end.
        Ovek::GenerateEvent(Jump("C", 0.1f));
        Run(*board, 0.3f);
        EXPECT_TRUE(board->IsTransitionRunning());
        ASSERT_EQ(board->PendingJumps().size(), 1u);
        EXPECT_EQ(Record().CurrentLevel, 0);  // saved only at the end
        Run(*board, 0.26f);
        // The transition ended and saved B; the waiting jump started the next one.
        EXPECT_EQ(Record().CurrentLevel, 1);
        EXPECT_TRUE(board->PendingJumps().empty());
        EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "C");
        Run(*board, 0.6f);
        EXPECT_FALSE(board->IsTransitionRunning());
        EXPECT_TRUE(ClickGoesThrough());
        EXPECT_EQ(Record().CurrentLevel, 2);
        SaveProfiles();
    }

    // Quit and start again: the saved level is shown, and its "Enter" does not run again.
    ProfileManagerHolder::Destroy();
    StartProfiles();
    ASSERT_TRUE(Record().restored);
    trail.said.clear();
    LocationBoardPtr resumed = Build();
    EXPECT_EQ(resumed->GetActiveLevel()->GetLevelName(), "C");
    EXPECT_TRUE(trail.said.empty());
}

TEST_F(LocationBoardTest, ARestoreOnTheLoadingThreadRaisesItsEventsOnTheMainThread)
{
    LocationBoardPtr board(new LocationBoard(nullptr, &desc, progress));
    std::thread loader([&] { board->RestoreState(progress); });
    loader.join();
    // Nothing was raised on the loader, and no level is on screen yet.
    EXPECT_TRUE(trail.said.empty());
    EXPECT_FALSE(board->HasWidget(board->GetActiveLevel()));
    board->UpdateF(2.0f);
    EXPECT_EQ(trail.said, (std::vector<std::string>{"enter_A"}));
    EXPECT_TRUE(board->HasWidget(board->GetActiveLevel()));
}

// The tutorial question is asked only on the casual difficulty: after 1.5 s of play there,
// never on the advanced one, whose levels hear at once that the tutorial is off.
TEST_F(LocationBoardTest, OnlyTheCasualDifficultyAsksTheTutorialQuestion)
{
    struct Switches : Ovek::Subscriber<GameEvent_SwitchTutorial> {
        Switches() { Ovek::Generator<GameEvent_SwitchTutorial>::Instance().Subscribe(this, 0); }
        void OnEvent(GameEvent_SwitchTutorial& record) override { seen.push_back(record.on); }
        std::vector<bool> seen;
    };
    const struct {
        int difficulty;
        bool asked;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.difficulty);
        GetProfileManager()->GetCurrentProfileForWrite().gameState.Difficulty = c.difficulty;
        Switches switches;
        LocationBoardPtr board = Build();
        board->UpdateF(2.0f);
        EXPECT_EQ(board->IsTutorialDone(), !c.asked);
        EXPECT_EQ(switches.seen, c.asked ? std::vector<bool>{} : std::vector<bool>{false});
        // The question counts the game's updates of the current level.
        auto play = [&board](float seconds) {
            for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) {
                board->UpdateF(2.0f);
                Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
            }
        };
        play(1.0f);
        EXPECT_FALSE(board->IsTutorialOpen()) << "not before 1.5 s";
        play(1.0f);
        EXPECT_EQ(board->IsTutorialOpen(), c.asked);
        EXPECT_EQ(switches.seen.size(), c.asked ? 0u : 1u);
    }
}

// A paused play (a menu, the diary) stops the levels, not the hint pointer nor the tip timer.
TEST_F(LocationBoardTest, HintAndTipTimersRunOnWhileThePlayIsPaused)
{
    LocationBoardPtr board = Build();
    board->GetHints().SetTipTimes(1.0f, 10.0f);
    HintPointPtr tip(new HintPoint);
    tip->name = "A.lamp";
    tip->kind = HintPoint::kItem;
    board->ShowTip(tip);
    ASSERT_EQ(board->GetTipPointer()->GetState(), Hint::kArrived);
    Level_Board* level = board->GetCurrentLevel();
    const int gathered = level->HintGatherings();
    board->SetPaused(true);
    ASSERT_TRUE(board->IsPaused());
    Run(*board, board->GetTipPointer()->ShowTime() + 0.1f);
    EXPECT_EQ(board->GetTipPointer()->GetState(), Hint::kIdle) << "the pointer's show time ran while paused";
    Run(*board, 1.0f);
    EXPECT_EQ(level->HintGatherings(), gathered + 1) << "the first tip fell due while paused";
    board->SetPaused(false);
}

TEST_F(LocationBoardTest, PopupsOpenOverTheLevelAndPlainJumpsCloseThem)
{
    LocationBoardPtr board = Build();
    auto popup = [](const char* name, bool open) {
        GameEvent_JumpLevel jump;
        jump.level_name = name;
        jump.popup = open;
        return jump;
    };
    // A tip shown on the level goes as the popup opens: a puzzle popup updates no pointer.
    HintPointPtr tip(new HintPoint);
    tip->name = "A.lamp";
    tip->kind = HintPoint::kItem;
    board->ShowTip(tip);
    ASSERT_EQ(board->GetTipPointer()->GetState(), Hint::kArrived);
    Ovek::GenerateEvent(popup("P", true));
    Run(*board, 0.02f);
    ASSERT_NE(board->GetOpenPopupLevel(), nullptr);
    EXPECT_EQ(board->GetTipPointer()->GetState(), Hint::kIdle);
    EXPECT_EQ(board->GetCurrentLevel()->GetLevelName(), "P");
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "A");
    // Opening it again does nothing; another popup takes its place.
    trail.said.clear();
    Ovek::GenerateEvent(popup("P", true));
    Run(*board, 0.02f);
    EXPECT_TRUE(trail.said.empty());
    Level_Board* p = board->GetOpenPopupLevel();
    Ovek::GenerateEvent(popup("Q", true));
    Run(*board, 0.02f);
    EXPECT_EQ(board->GetOpenPopupIndex(), 1);
    // Without a zoom fader ("rect") a popup has no fade to wait for: it leaves at once.
    EXPECT_FALSE(board->HasWidget(p));
    EXPECT_EQ(trail.said, (std::vector<std::string>{"leave_P", "enter_Q"}));
    Level_Board* q = board->GetOpenPopupLevel();
    ASSERT_NE(q, nullptr);
    // A plain jump naming a popup closes the open one rather than opening it.
    Ovek::GenerateEvent(popup("P", false));
    Run(*board, 0.02f);
    EXPECT_EQ(board->GetOpenPopupLevel(), nullptr);
    EXPECT_FALSE(board->HasWidget(q)) << "the level under it takes the clicks again";
    EXPECT_EQ(trail.said.back(), "leave_Q");
    EXPECT_EQ(board->GetCurrentLevel()->GetLevelName(), "A");
}

TEST_F(LocationBoardTest, StepsWrapAroundWithoutATransition)
{
    LocationBoardPtr board = Build();
    board->StepLevel(false);
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "C");
    board->StepLevel(true);
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "A");
    EXPECT_FALSE(board->IsTransitionRunning());
    board->ShowLevelByName("B");
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "B");
    board->ShowLevelByName("Nowhere");
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "B");
}

TEST_F(LocationBoardTest, ADestroyedLevelLeavesOnceOffScreenAndIsNotBuiltAgain)
{
    LocationBoardPtr board = Build();
    Ovek::GenerateEvent(GameEvent_Destroy{nstd::string("B")});
    Ovek::GenerateEvent(GameEvent_Destroy{nstd::string("A")});
    Run(*board, 0.02f);
    // B goes; A is on screen and waits.
    ASSERT_EQ(board->Levels().size(), 2u);
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "A");
    EXPECT_EQ(board->Levels()[1]->GetLevelName(), "C");
    board->ShowLevelByName("C");
    Run(*board, 0.02f);
    ASSERT_EQ(board->Levels().size(), 1u);
    // The index of the level shown follows the removal.
    EXPECT_EQ(board->GetCurrentIndex(), 0);
    EXPECT_EQ(board->GetActiveLevel()->GetLevelName(), "C");
    board->SaveState(false);
    LocationBoardPtr again = Build();
    ASSERT_EQ(again->Levels().size(), 1u);
    EXPECT_EQ(again->Levels()[0]->GetLevelName(), "C");
}

TEST_F(LocationBoardTest, WrongClickDialogsAreNumberedWithoutGaps)
{
    Put("locations/!CommonDialogs/ObjWrong_01.xml", "<Dialog/>");
    Put("locations/!CommonDialogs/ObjWrong_03.xml", "<Dialog/>");
    LocationBoardPtr board = Build();
    ASSERT_EQ(board->WrongClickDialogs().size(), 1u);
    EXPECT_TRUE(board->WrongClickDialogs()[0].common_dialog);
    trail.said.clear();
    Ovek::GenerateEvent(GE_DefApplyWrongClick{});
    ASSERT_EQ(trail.said.size(), 1u);
    EXPECT_NE(trail.said[0].find("ObjWrong_01.xml"), std::string::npos);
}

// The developer's automatic hint: refused outside developer mode; on, it uses a hint every
// 1.2 s of play (here the search finds nothing and says so); off again, it stops.
TEST_F(LocationBoardTest, TheAutomaticHintUsesAHintEveryOnePointTwoSecondsWhileOn)
{
    LocationBoardPtr board = Build();
    auto hintsUsed = [this] {
        return std::count_if(trail.said.begin(), trail.said.end(),
                             [](const std::string& line) { return line.rfind("dialog ", 0) == 0; });
    };
    const int developer = tesk::gDeveloperMode;
    tesk::gDeveloperMode = 0;
    board->ToggleAutoHint();
    EXPECT_FALSE(board->IsAutoHintOn());
    tesk::gDeveloperMode = 1;
    board->ToggleAutoHint();
    ASSERT_TRUE(board->IsAutoHintOn());
    Run(*board, 1.1f);
    EXPECT_EQ(hintsUsed(), 0);
    Run(*board, 0.12f);
    EXPECT_EQ(hintsUsed(), 1);
    Run(*board, 1.25f);
    EXPECT_EQ(hintsUsed(), 2);
    board->ToggleAutoHint();
    Run(*board, 2.5f);
    EXPECT_EQ(hintsUsed(), 2);
    tesk::gDeveloperMode = developer;
}

// The developer's levels list: ordinary levels numbered first, then the popups marked; a
// second showing hides it, the list is kept for the next, and a removed level makes it anew.
TEST_F(LocationBoardTest, TheLevelsListNumbersLevelsThenPopupsAndASecondShowingHidesIt)
{
    Put("properties/resources.xml", "<ResourceManifest><Resources id=\"Dev\">"
                                    "<Gui.Widget id=\"GUI_LEVELS_LIST\" path=\"guis/levels\"/>"
                                    "</Resources></ResourceManifest>");
    Put("guis/levels.xml", "<Widget><Widget type=\"Group\" idx=\"1\" size=\"200 200\"><Widget type=\"List\" "
                           "idx=\"0\" pos=\"0 0\" size=\"200 200\"/></Widget></Widget>");
    Fendle::ResourceManager resources;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(resources.LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    Fendle::ResourceManager::LoadContext load;
    ASSERT_TRUE(resources.LoadGroup("Dev", load)) << load.error;
    Fendle::WidgetManager manager;
    LocationBoardPtr board = Build();
    manager.AddWidget(board.get());
    auto rows = [&board] {
        std::vector<std::string> out;
        auto* list = dynamic_cast<Fendle::ListWidget*>(board->GetLevelsList()->FindWidget(0));
        for (int i = 0; list != nullptr && i < list->GetItemCount(); ++i)
            out.push_back(list->GetItemText(i).str());
        return out;
    };

    board->ShowLevelsList(false);  // hiding a list not shown does nothing
    EXPECT_EQ(board->GetLevelsList(), nullptr);
    board->ShowLevelsList(true);
    ASSERT_NE(board->GetLevelsList(), nullptr);
    EXPECT_TRUE(manager.HasWidget(board->GetLevelsList()));
    EXPECT_TRUE(LocationBoard::levelsListShown);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. A", "2. B", "3. C", "4. [P]P", "5. [P]Q"}));
    Fendle::Widget* made = board->GetLevelsList();
    board->ShowLevelsList(true);
    EXPECT_FALSE(manager.HasWidget(made));
    EXPECT_FALSE(LocationBoard::levelsListShown);
    board->ShowLevelsList(true);
    EXPECT_EQ(board->GetLevelsList(), made);
    EXPECT_TRUE(manager.HasWidget(made));

    // The level shown has been drawn once (it counts as pending until then).
    Fendle::ModalFlags flags;
    Fendle::Graphics graphics(nullptr);
    board->DrawAll(flags, graphics);
    Ovek::GenerateEvent(GameEvent_Destroy{nstd::string("B")});
    Run(*board, 0.02f);
    EXPECT_FALSE(LocationBoard::levelsListShown);
    EXPECT_EQ(board->GetLevelsList(), nullptr);
    board->ShowLevelsList(true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1. A", "2. C", "3. [P]P", "4. [P]Q"}));
    manager.RemoveWidget(board.get());
    board.reset();
    EXPECT_FALSE(LocationBoard::levelsListShown) << "the list leaves with its location";
}

// A levels list whose layout the manifest lacks, or whose layout has no list, is a content
// error naming the entry; the list is then not shown.
TEST_F(LocationBoardTest, AMissingLevelsListLayoutIsAContentErrorNamingItsEntry)
{
    Put("properties/resources.xml", "<ResourceManifest><Resources id=\"Dev\">"
                                    "<Gui.Widget id=\"GUI_OTHER\" path=\"guis/levels\"/>"
                                    "</Resources></ResourceManifest>");
    Put("guis/levels.xml", "<Widget><Widget type=\"Group\" idx=\"1\" size=\"200 200\"/></Widget>");
    Fendle::ResourceManager resources;
    Fendle::ResourceManager::ParseContext parse;
    ASSERT_TRUE(resources.LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    Fendle::ResourceManager::LoadContext load;
    ASSERT_TRUE(resources.LoadGroup("Dev", load)) << load.error;
    Fendle::WidgetManager manager;
    LocationBoardPtr board = Build();
    manager.AddWidget(board.get());
    objtest::ErrorWatch watch;
    board->ShowLevelsList(true);
    EXPECT_EQ(board->GetLevelsList(), nullptr);
    EXPECT_FALSE(LocationBoard::levelsListShown);
    ASSERT_EQ(objtest::Errors().size(), 1u);
    EXPECT_NE(objtest::Errors()[0].find("GUI_LEVELS_LIST"), std::string::npos) << objtest::Errors()[0];

    // Its layout without a list control: shown empty, and told.
    Put("properties/lists.xml", "<ResourceManifest><Resources id=\"Lists\">"
                                "<Gui.Widget id=\"GUI_LEVELS_LIST\" path=\"guis/levels\"/>"
                                "</Resources></ResourceManifest>");
    ASSERT_TRUE(resources.LoadManifest(tesk::vfs::Path("properties/lists.xml"), parse)) << parse.error;
    ASSERT_TRUE(resources.LoadGroup("Lists", load)) << load.error;
    objtest::Errors().clear();
    board->ShowLevelsList(true);
    ASSERT_EQ(objtest::Errors().size(), 1u);
    EXPECT_NE(objtest::Errors()[0].find("GUI_LEVELS_LIST: no List widget"), std::string::npos)
        << objtest::Errors()[0];
    board->ShowLevelsList(true);
    manager.RemoveWidget(board.get());
}

// A jump between two dark levels: the level left keeps its lens while the transition shows
// it, and both lenses are rebuilt at every draw until the end.
TEST_F(LocationBoardTest, ALevelLeftByAJumpKeepsItsLensUntilTheTransitionEnds)
{
    for (const char* level : {"A", "B"})
        Put(std::string("locations/Test/") + level + "/gameobjects.xml",
            LevelFile(level, "<OrbMode img_front=\"dark\" blend=\"mul\"/>"));
    LocationBoardPtr board = Build();
    Level_Board* a = board->GetActiveLevel();
    Level_Board* b = board->Levels()[1].get();
    ASSERT_NE(a->GetOrbMode(), nullptr);
    ASSERT_NE(a->GetOrbMode()->GetClipped(), nullptr);
    ASSERT_NE(b->GetOrbMode()->GetClipped(), nullptr);
    Ovek::GenerateEvent(Jump("B"));
    Run(*board, 0.02f);
    ASSERT_TRUE(board->IsTransitionRunning());
    EXPECT_TRUE(a->IsLeftByJump());
    EXPECT_TRUE(a->GetOrbMode()->GetClipped()->rebuildAlways);
    EXPECT_TRUE(b->GetOrbMode()->GetClipped()->rebuildAlways);
    Run(*board, 0.6f);
    EXPECT_FALSE(board->IsTransitionRunning());
    EXPECT_FALSE(a->IsLeftByJump());
    EXPECT_FALSE(a->GetOrbMode()->GetClipped()->rebuildAlways);
    EXPECT_FALSE(b->GetOrbMode()->GetClipped()->rebuildAlways);
    // A level simply stepped away from is not marked.
    board->StepLevel(true);
    EXPECT_FALSE(b->IsLeftByJump());
}

} // namespace

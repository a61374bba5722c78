// The game flow: the first call shows the menu, the story and extra lists advance entry by
// entry, a list's end quits or returns to the menu, and the pause reaches a cut-scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "SampleGame.h"
#include "SampleGameApp.h"

#include "FlowTestSupport.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/FendleAppBase.h"
#include "InGame/Game_Board.h"
#include "Location/LocationBoard.h"
#include "LocationLoadingScreen.h"
#include "LocationLoadingThread.h"
#include "tesk/_fendle/WidgetManager.h"
#include "sqwrap/VM.h"
#include "tesk/core/Debug.h"
#include "tesk/sound/ResourceManager.SoundRes.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/TeskThread.h"

namespace {

Fendle::WidgetManagerBase* MakeWidgets()
{
    return new Fendle::WidgetManager();
}

class GameFlowTest : public flowtest::FlowTest {
protected:
    void TearDown() override
    {
        Fendle::gAppClosing = false;
        tesk::gDeveloperMode = 0;
        FlowTest::TearDown();
    }
    // Two cut-scenes in the story (without files: each plays 2 s), one in the extra list.
    void StartWithLists()
    {
        Write("locations/GameStructure.xml", "<GameStructure><Normal><Parallax path=\"PX_a\"/><Parallax path=\"PX_b\"/>"
                                             "</Normal><Extra><Parallax path=\"PX_x\"/></Extra></GameStructure>");
        Start();
        ASSERT_TRUE(app->LoadGameStructure());
    }
    ProfileGameState& State() { return GetProfileManager()->GetCurrentProfileForWrite().gameState; }
    // Lets the running cut-scene end: allowed, then played past its 2 s.
    void EndParallax()
    {
        boost::intrusive_ptr<ParallaxBoard> board = app->Parallax();
        ASSERT_TRUE(board);
        board->AllowEnd();
        Play(*board, 2.1f);
    }
    size_t Count(const std::string& text)
    {
        const std::string all = log.Text();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }
};

// The intro's end makes the first call: the menu, though the player's story has entries
// left. The menu's play makes the next: the player's entry, a cut-scene with a skip delay
// of 10 s. Its end stores the next index, saves, and starts the next entry; the end of the
// list brings the menu back.
TEST_F(GameFlowTest, TheFirstCallShowsTheMenuAndCutSceneEntriesAdvanceTheList)
{
    StartWithLists();
    State().GameMode = ProfileGameState::kModeStory;
    GetProfileManager()->SetCurrentLocationIndex(0);
    app->GoToNextLocation();
    EXPECT_EQ(app->Parallax(), nullptr);
    EXPECT_EQ(Count("Flow: main menu"), 1u);

    app->GoToNextLocation();
    ASSERT_NE(app->Parallax(), nullptr);
    EXPECT_EQ(app->Parallax()->Name(), "PX_a");
    EXPECT_FLOAT_EQ(app->Parallax()->TimeToSkip(), 10.0f);
    EXPECT_EQ(app->ListIndex(), 0);

    EndParallax();
    ASSERT_NE(app->Parallax(), nullptr);
    EXPECT_EQ(app->Parallax()->Name(), "PX_b");
    EXPECT_EQ(app->ListIndex(), 1);
    EXPECT_EQ(GetProfileManager()->GetCurrentLocationIndex(), 1);
    const std::string saved = ReadWholeFile((root / "appdata/Vantrel/0/Profile.xml").string());
    EXPECT_NE(saved.find("<StandartScene>1</StandartScene>"), std::string::npos) << "saved with the next index\n"
                                                                                << saved;

    EndParallax();
    EXPECT_EQ(app->Parallax(), nullptr);
    EXPECT_EQ(GetProfileManager()->GetCurrentLocationIndex(), 2);
    EXPECT_TRUE(app->IsGameListFinished(true));
    EXPECT_EQ(Count("Flow: main menu"), 2u);
    EXPECT_FALSE(Fendle::gAppClosing.load());
}

// With "CloseGameAfterEnd" the end of a list that was played quits the game instead.
TEST_F(GameFlowTest, TheEndOfAPlayedListQuitsWithCloseGameAfterEnd)
{
    props["CloseGameAfterEnd"] = true;
    StartWithLists();
    app->GoToNextLocation();
    EXPECT_FALSE(Fendle::gAppClosing.load()) << "no list played yet: the menu";
    app->StartListEntry(1);
    ASSERT_NE(app->Parallax(), nullptr);
    EXPECT_EQ(app->Parallax()->Name(), "PX_b");
    EndParallax();
    EXPECT_TRUE(Fendle::gAppClosing.load());
    EXPECT_EQ(Count("Flow: main menu"), 1u);
}

// Console entries count the extra list after the story; the game mode follows the list,
// an index past both lists starts nothing, and asking whether a list is finished leaves
// the mode alone. Without a game mode nothing continues.
TEST_F(GameFlowTest, ListEntriesSetTheModeAndAskingWhetherAListIsFinishedKeepsIt)
{
    StartWithLists();
    app->GoToNextLocation();
    app->GoToNextLocation();
    EXPECT_EQ(app->Parallax(), nullptr) << "no game mode: nothing to continue";

    app->StartListEntry(2);
    EXPECT_EQ(State().GameMode, ProfileGameState::kModeExtra);
    ASSERT_NE(app->Parallax(), nullptr);
    EXPECT_EQ(app->Parallax()->Name(), "PX_x");
    EXPECT_EQ(app->ListIndex(), 0);
    EXPECT_FALSE(app->IsGameListFinished(false));
    EXPECT_FALSE(app->IsGameListFinished(true));
    EXPECT_EQ(State().GameMode, ProfileGameState::kModeExtra);

    app->NoteParallaxPlayed(nstd::string("PX_x"));
    app->NoteParallaxPlayed(nstd::string("PX_x"));
    ASSERT_EQ(State().PlayedParallaxes.size(), 1u) << "a cut-scene seen twice is listed once";
    EXPECT_EQ(State().PlayedParallaxes[0], "PX_x");

    app->StartListEntry(7);
    EXPECT_EQ(app->Parallax(), nullptr);
    EXPECT_EQ(State().GameMode, ProfileGameState::kModeExtra);
    EXPECT_EQ(GetProfileManager()->GetCurrentLocationIndex(), 5);
    EXPECT_TRUE(app->IsGameListFinished(false));
}

// Losing the focus pauses a running cut-scene and regaining it resumes it; a developer's
// "DontUsePause" leaves the cut-scene running.
TEST_F(GameFlowTest, FocusPausesTheCutSceneUnlessADeveloperSwitchedPausesOff)
{
    StartWithLists();
    app->PlayParallax(nstd::string("PX_a"), false, 0);
    boost::intrusive_ptr<ParallaxBoard> board = app->Parallax();
    app->LostFocus();
    EXPECT_TRUE(board->IsPaused());
    EXPECT_TRUE(app->IsPaused());
    app->GotFocus();
    EXPECT_FALSE(board->IsPaused());

    tesk::gDeveloperMode = 1;
    props["DontUsePause"] = true;
    app->LostFocus();
    EXPECT_FALSE(board->IsPaused());
    EXPECT_TRUE(app->IsPaused()) << "the ambient tracks still stop";
}

} // namespace

namespace {

// The sample's first location loads on its thread behind the loading screen; the frames go
// on meanwhile, and once the thread has ended the in-game board replaces the screen. Going
// on to the next entry saves and removes the board.
TEST(SampleLocationFlowTest, TheShoreLoadsOnItsThreadAndTheBoardTakesOver)
{
    if (!sampletest::SampleGameBuilt())
        GTEST_SKIP() << "the sample content is not built";
    LogCapture log;
    TempFolder data;
    sampletest::ScopedSampleProgram program;
    ASSERT_TRUE(program.Start("flowtest", data.Path()));
    {
        tesk::AppProps props;
        ASSERT_TRUE(tesk::LoadProps(props, "properties.xml"));
        GameApp app;
        ASSERT_TRUE(Fendle::ResourceManager::SoundRes::Linked());
        ASSERT_NO_FATAL_FAILURE(sampletest::LoadSampleGame(app));
        app.StartListEntry(1);
        ASSERT_NE(app.LocationScreen(), nullptr);
        ASSERT_NE(app.LocationThread(), nullptr);
        EXPECT_EQ(app.ListIndex(), 1);
        int frames = 0;
        while (app.LocationScreen() != nullptr && frames < 20000) {
            app.UpdateF(2);
            tesk::thread::Sleep(1);
            ++frames;
        }
        EXPECT_EQ(app.LocationScreen(), nullptr) << "the loading screen goes once the board is built";
        EXPECT_EQ(app.LocationThread(), nullptr);
        ASSERT_NE(app.GetGameBoard(), nullptr);
        EXPECT_NE(app.GetGameBoard()->mParent, nullptr) << "the board is in the widget manager";
        EXPECT_TRUE(app.GetGameBoard()->IsSetUpComplete());
        EXPECT_NE(log.Text().find("Flow: in-game board of shore"), std::string::npos) << log.Text();

        // The developer's jump by number: ordinary levels first, then popups; past them nothing.
        LocationBoard* location = app.GetGameBoard()->GetLocationBoard();
        ASSERT_NE(location, nullptr);
        const int count = int(location->Levels().size() + location->Popups().size());
        // This run draws nothing: the shown level's first draw is what lets jumps through.
        while (!location->NoLevelPending())
            location->ChangePendingLevels(-1);
        app.JumpToLevel(count);
        app.JumpToLevel(-1);
        app.UpdateF(2);
        EXPECT_FALSE(location->IsTransitionRunning());
        app.JumpToLevel(1);
        app.UpdateF(2);
        EXPECT_TRUE(location->IsTransitionRunning()) << "a jump to the second level starts its transition";

        // A reference cycle that the location's scripts made and dropped goes with the location.
        Sqwrap::VM* vm = Sqwrap::GetScriptVM();
        const bool opened = vm->Open(1024);
        std::istringstream cycle("local t = {}; t.self <- t");
        ASSERT_TRUE(vm->RunScript(cycle, "cycle.nut"));
        app.StartListEntry(0);
        EXPECT_EQ(app.GetGameBoard(), nullptr) << "the next entry takes the board away";
        int freed = 0;
        const size_t left = log.Text().find("Flow: location left, ");
        ASSERT_NE(left, std::string::npos) << log.Text();
        EXPECT_EQ(std::sscanf(log.Text().c_str() + left, "Flow: location left, %d script objects", &freed), 1);
        EXPECT_GE(freed, 1) << "the dropped cycle is freed";
        if (opened)
            vm->Close();
        ASSERT_NE(app.Parallax(), nullptr);
        EXPECT_EQ(app.Parallax()->Name(), "PX_arrival");
    }
}

} // namespace

namespace {

// A location of the test's own: its cut-scene plays while the loading thread builds the
// in-game board and the frames go on (the thread sanitizer watches this run); the board
// takes over only once the thread has ended and the cut-scene may end, and a quit asked for
// meanwhile waits for the thread before the program shuts down.
class LocationLoadingFlowTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        Fendle::FendleAppBase::SetWidgetManagerFactory(MakeWidgets);
        Write("locations/GameStructure.xml", "<GameStructure><Normal><Location path=\"cove\"/></Normal></GameStructure>");
        Write("locations/cove/Location.xml", "<Location parallax=\"PX_cove\"><Levels/></Location>");
        // The files every game has (the belt, the in-game layout, the settings, the diary, the
        // task list, the location's strings and hints); missing ones would be told, from the
        // loading thread too, which then waits for the box.
        Write("locations/!BeltPack/BeltPack.xml", "<BeltPack/>");
        Write("guis/game_gui/game_gui.xml", "<Buttons/>");
        Write("locations/Settings.xml", "<Settings/>");
        Write("images/gui/boxes/boxes.xml", "<Boxes/>");
        Write("strings/cove.str.xml", "<StringTable/>");
        Write("strings/Diary.str.xml", "<StringTable/>");
        Write("locations/!Diary/Diary.xml", "<Diary/>");
        Write("locations/!Photo/Photo.xml", "<Photo/>");
        Write("locations/!TaskList/page.obj.xml", "<SceneGraph><Resources/><Group/></SceneGraph>");
        Write("locations/cove/Hint.xml", "<Hint/>");
        Write("locations/cove/TaskList.xml", "<TaskList/>");
    }
    void TearDown() override
    {
        GameFlowTest::TearDown();
        Fendle::FendleAppBase::SetWidgetManagerFactory(nullptr);
    }
    // Frames until the condition holds, at most a few seconds of real time.
    template <class Condition>
    bool Frames(Condition condition)
    {
        for (int i = 0; i < 5000 && !condition(); ++i) {
            app->UpdateF(10);
            tesk::thread::Sleep(1);
        }
        return condition();
    }
};

TEST_F(LocationLoadingFlowTest, TheBoardTakesOverOnceBuiltAndTheCutSceneHasEnded)
{
    Start();
    ASSERT_TRUE(app->LoadGameStructure());
    app->StartListEntry(0);
    ASSERT_NE(app->LocationScreen(), nullptr);
    ASSERT_NE(app->Parallax(), nullptr);
    EXPECT_EQ(app->Parallax()->Name(), "PX_cove");
    EXPECT_FLOAT_EQ(app->Parallax()->TimeToSkip(), -1.0f);
    ASSERT_TRUE(Frames([&] { return app->LocationThread() == nullptr; })) << "the thread ends and is released";
    EXPECT_NE(app->LocationScreen(), nullptr) << "the cut-scene still plays its 2 s";
    EXPECT_EQ(app->GetGameBoard(), nullptr);
    ASSERT_TRUE(Frames([&] { return app->Parallax() == nullptr; }));
    EXPECT_EQ(app->LocationScreen(), nullptr);
    ASSERT_NE(app->GetGameBoard(), nullptr);
    EXPECT_NE(app->GetGameBoard()->mParent, nullptr);
    EXPECT_EQ(app->GetGameBoard()->GetLocationName(), "cove");
}

// A location whose description cannot be read (a file in UTF-16) is told once, as the
// structure reads it; the in-game board then plays it without its location board and does
// not tell it again.
TEST_F(LocationLoadingFlowTest, ALocationWhoseDescriptionWasToldIsPlayedWithoutASecondReport)
{
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<Location parallax=\"PX_cove\"><Levels/></Location>"))
        utf16 += std::string{c, '\0'};
    Write("locations/cove/Location.xml", utf16);
    props["NoParallaxNeeded"] = true;
    Start();
    auto reportsOfCove = [&] {
        std::vector<std::string> reports;
        std::istringstream lines(log.Text());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Content error: ", 0) == 0 && line.find("cove") != std::string::npos)
                reports.push_back(line);
        return reports;
    };
    ASSERT_TRUE(app->LoadGameStructure());
    ASSERT_EQ(reportsOfCove().size(), 1u) << log.Text();
    EXPECT_NE(reportsOfCove()[0].find("locations/cove/Location.xml, line 1"), std::string::npos);
    app->StartListEntry(0);
    ASSERT_TRUE(Frames([&] { return app->GetGameBoard() != nullptr; })) << log.Text();
    EXPECT_EQ(app->GetGameBoard()->GetLocationName(), "cove");
    EXPECT_EQ(reportsOfCove().size(), 1u) << log.Text();
}

TEST_F(LocationLoadingFlowTest, AQuitDuringLoadingWaitsForTheThreadThenShutsDown)
{
    props["NoParallaxNeeded"] = true;
    Start();
    ASSERT_TRUE(app->LoadGameStructure());
    app->StartListEntry(0);
    EXPECT_EQ(app->Parallax(), nullptr) << "no cut-scene with NoParallaxNeeded";
    ASSERT_NE(app->LocationThread(), nullptr);
    app->RequestQuit();
    EXPECT_EQ(app->LocationThread()->GetState(), tesk::thread::Thread::kFinished) << "the main thread waited";
    EXPECT_TRUE(app->IsQuittingAfterLoading());
    EXPECT_FALSE(Fendle::gAppClosing.load());
    app->UpdateF(10);
    EXPECT_TRUE(Fendle::gAppClosing.load());
    EXPECT_FALSE(app->IsQuittingAfterLoading());
    EXPECT_EQ(app->LocationThread(), nullptr);
}

} // namespace

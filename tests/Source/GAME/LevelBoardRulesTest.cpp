// The rules of a level at play that a player depends on without seeing them one by one: what
// a release outside a popup does, where the level's mouse stops, skip points and their
// bundles, what runs during a passage and a pause, the ambient volume around popups, a press
// beside a close-up, the cursors of apply objects after a difficulty change and photo tasks.
#include "LevelTestSupport.h"

#include "Events/GameHost.h"
#include "GAME/Container.h"
#include "Settings/GameStructure.h"
#include "Settings/Settings.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/sound/AmbientTrackList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using leveltest::ClickAt;
using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;
using objtest::Recorder;

class Releases : public Ovek::Subscriber<GameEvent_OnMouseUp> {
public:
    Releases() { Ovek::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_OnMouseUp& record) override { seen.push_back(record); }
    std::vector<GameEvent_OnMouseUp> seen;
};

void Update(float dt) { Ovek::GenerateEvent(gamelib::event::GameUpdate{dt}); }

// A release outside the popup's rectangle acts on nothing: no click, no miss counted; the
// same release inside acts.
TEST(LevelBoardRulesTest, AReleaseOutsideAPopupActsOnNothing)
{
    TestLocation location;
    Level_BoardPtr box = FinishedLevel(location, Desc("box", true));
    location.current = box.get();
    box->MouseEnter();
    Recorder recorder;
    Releases releases;
    box->MouseDown(462, 384, 0, 1);  // on the wick
    box->MouseUp(10, 10, 0, 1);
    EXPECT_TRUE(releases.seen.empty()) << "a release outside the popup is no miss either";
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{});
    ClickAt(location, *box, 462, 384);
    ASSERT_EQ(releases.seen.size(), 1u);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"wick clicked"});
}

// The level takes the mouse up to both edges of its board, and keeps its last position while
// the mouse is beyond them (over the display, say).
TEST(LevelBoardRulesTest, TheLevelsMouseReachesBothEdgesAndStaysWhenTheMouseLeaves)
{
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    ASSERT_EQ(hall->mWidth, 1024);
    ASSERT_EQ(hall->mHeight, 768);
    struct Case {
        float x, y;
        TVector2<float> kept;
    } cases[] = {
        {300.0f, 200.0f, {300.0f, 200.0f}},   {1024.0f, 768.0f, {1024.0f, 768.0f}},
        {1025.0f, 400.0f, {1024.0f, 768.0f}}, {0.0f, 0.0f, {0.0f, 0.0f}},
        {10.0f, -1.0f, {0.0f, 0.0f}},         {1024.0f, 0.0f, {1024.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        location.mouse = TVector2<float>(c.x, c.y);
        hall->UpdateLevel(0.0f);
        EXPECT_EQ(hall->GetMousePos(), c.kept) << c.x << ", " << c.y;
    }
}

// A skip point that waited for its delay passes with the level's "SkipPoint" bundle, as an
// immediate one does. A skipped puzzle ("Skip") passes once, on the level's next update, and
// no later skip point of the level runs the bundle again.
TEST(LevelBoardRulesTest, SkipPointsRunTheirBundleAndASkippedPuzzleListensNoMore)
{
    TestLocation location;
    Level_BoardPtr quay = FinishedLevel(location, Desc("quay"));
    location.current = quay.get();
    Recorder recorder;
    Ovek::GenerateEvent(GameEvent_SkipPoint{"quay", 0.5f});
    Update(0.3f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{});
    Update(0.3f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"quay skipped"}) << "the delayed skip point";

    Level_BoardPtr again = FinishedLevel(location, Desc("quay"));
    location.current = again.get();
    quay.reset();
    again->SkipPuzzle();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{}) << "the skip waits for the level's update";
    Update(0.02f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"quay skipped"});
    Ovek::GenerateEvent(GameEvent_SkipPoint{"quay", 0.0f});
    Ovek::GenerateEvent(GameEvent_SkipPoint{"quay", 0.1f});
    Update(0.2f);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{}) << "the level no longer listens";
    EXPECT_TRUE(again->DelayedSkipPoints().empty());
}

// During a passage between levels only hidden-object levels go on updating (their find list
// and objects); while the location is paused nothing of a level updates.
TEST(LevelBoardRulesTest, APassageStopsOnlyPlainLevelsAndAPauseStopsEverything)
{
    struct Case {
        bool findList;
        bool transition;
        bool paused;
        bool updates;
    } cases[] = {
        {false, false, false, true}, {false, true, false, false}, {true, true, false, true},
        {true, false, true, false},  {false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "find list " << c.findList << ", passage " << c.transition
                                          << ", paused " << c.paused);
        TestLocation location;
        LevelDesc desc = Desc("quay");
        desc.i_spy = c.findList;
        Level_BoardPtr quay = FinishedLevel(location, desc);
        location.current = quay.get();
        location.transition = c.transition;
        location.paused = c.paused;
        Ovek::GenerateEvent(GameEvent_setDone{"quay.lamp", 0.5f});
        Update(1.0f);
        EXPECT_EQ(quay->FindObject("quay.lamp")->IsFinished(), c.updates) << "the lamp's delayed done";
    }
}

// Opening a popup lowers the location's ambient tracks by "VolumeAmbientPuzzle"; closing it
// gives them their full volume back.
TEST(LevelBoardRulesTest, AnOpenPopupLowersTheAmbientVolumeUntilItCloses)
{
    const float kept = gSettings.VolumeAmbientPuzzle;
    gSettings.VolumeAmbientPuzzle = 0.4f;
    TestLocation location;
    Level_BoardPtr box = FinishedLevel(location, Desc("box", true));
    Fendle::WidgetManager manager;
    manager.AddWidget(box.get());
    EXPECT_FLOAT_EQ(Ovek::AmbientTrackList::Volume(), 0.6f);
    manager.RemoveWidget(box.get());
    EXPECT_FLOAT_EQ(Ovek::AmbientTrackList::Volume(), 1.0f);
    gSettings.VolumeAmbientPuzzle = kept;
}

// A press on the level beside an open close-up closes it.
TEST(LevelBoardRulesTest, APressBesideAnOpenCloseUpClosesIt)
{
    TestLocation location;
    Level_BoardPtr quay = FinishedLevel(location, Desc("quay"));
    location.current = quay.get();
    Fendle::WidgetManager manager;
    manager.AddWidget(quay.get());
    quay->OpenOrCloseContainer("quay.locker", true, 0.0f);
    ASSERT_TRUE(quay->HasOpenContainer());
    Container* locker = quay->FindContainer("quay.locker");
    ASSERT_NE(locker, nullptr);
    for (int i = 0; i < 100; ++i)
        locker->UpdateF(2.0f);
    ASSERT_FLOAT_EQ(locker->Fader().GetProgress(), 1.0f) << "fully open";
    quay->MouseDown(20, 20, 0, 1);
    quay->MouseUp(20, 20, 0, 1);
    for (int i = 0; i < 100 && quay->HasOpenContainer(); ++i)
        locker->UpdateF(2.0f);
    EXPECT_FALSE(quay->HasOpenContainer());
    manager.RemoveWidget(quay.get());
}

// The application as far as the cursors go: the fixed cursor names have their slots.
class CursorHost : public GameHost {
public:
    CursorHost() { Attach(); }
    ~CursorHost() override { Detach(); }
    void LoadingFinished() override {}
    void ReportError(const char*) override {}
    void RequestQuit() override {}
    void LoadingThreadProc() override {}
    bool InitGame(int, char**) override { return true; }
    GameStructure& Structure() override { return structure; }
    int HideObjectsMode() const override { return 0; }
    int DeveloperInfoMode() const override { return 0; }
    SG_Widget* StrategyGuide() const override { return nullptr; }
    bool PlaySound(const nstd::string&, float, bool, bool) override { return false; }
    float GetMousePan() const override { return 0.0f; }
    int CursorSet() const override { return 0; }
    void SetCursorSet(bool) override {}
    void SetPlayedParallaxes(const tesk::vector<nstd::string>&) override {}
    const nstd::string& LevelName() const override { return levelName; }
    int ListIndex() const override { return 0; }
    void NoteParallaxPlayed(const nstd::string&) override {}
    bool IsVideoGalleryOpen() const override { return false; }
    void PlayMenuMusic(bool) override {}
    void ShowMainScreen() override {}
    void RemoveMainScreen() override {}
    void PlayParallax(const nstd::string&, bool, float) override {}
    void GoToNextLocation() override {}
    void StartListEntry(int) override {}
    bool IsGameListFinished(bool) override { return false; }
    void RemoveGameBoard() override {}
    void RestartLocation(bool) override {}
    void JumpToLevel(int) override {}

    GameStructure structure;
    nstd::string levelName;
};

// A difficulty change gives apply objects the hand (casual) or the pointer (advanced), but
// leaves an object whose element chose its cursor with that one.
TEST(LevelBoardRulesTest, ADifficultyChangeLeavesAnApplyObjectsOwnCursor)
{
    CursorHost host;
    const int hand = host.FindCursor("CURSOR_HAND");
    const int pointer = host.FindCursor("CURSOR_POINTER");
    const int dragging = host.FindCursor("CURSOR_DRAGGING");
    ASSERT_NE(hand, pointer);
    TestLocation location;
    Level_BoardPtr quay = FinishedLevel(location, Desc("quay"));
    location.ordinary = {quay.get()};
    const GameObject* oar = quay->FindObject("quay.oar");
    const GameObject* hook = quay->FindObject("quay.hook");
    ASSERT_EQ(hook->GetCursorId(), dragging);
    for (int difficulty : {1, 0, 1}) {
        Ovek::GenerateEvent(GameEvent_ChangeDifficulty{difficulty});
        EXPECT_EQ(oar->GetCursorId(), difficulty == 0 ? hand : pointer) << difficulty;
        EXPECT_EQ(hook->GetCursorId(), dragging) << difficulty;
    }
}

// A photo point opens its task only when the location has not got that photo yet; the task
// taken runs the point's bundle once.
TEST(LevelBoardRulesTest, APhotoAlreadyTakenOpensNoTask)
{
    TestLocation location;
    Level_BoardPtr quay = FinishedLevel(location, Desc("quay"));
    quay->SetActive(true, false);
    ASSERT_EQ(quay->Content().photoPoints.size(), 1u);
    location.photos.push_back(quay->Content().photoPoints[0].path);
    Recorder recorder;
    Ovek::GenerateEvent(GameEvent_setPhoto{false, false, "quay.boat"});
    EXPECT_TRUE(location.photoNeeded.empty());
    EXPECT_TRUE(quay->GetPhotoPath().empty()) << "no task open";
    Ovek::GenerateEvent(GameEvent_setPhoto{true, false, ""});
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{}) << "a photo taken elsewhere runs nothing here";

    location.photos.clear();
    Ovek::GenerateEvent(GameEvent_setPhoto{false, false, "quay.boat"});
    EXPECT_EQ(location.photoNeeded, std::vector<bool>{true});
    EXPECT_FALSE(quay->GetPhotoPath().empty());
    Ovek::GenerateEvent(GameEvent_setPhoto{true, false, ""});
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"boat photographed"});
}

} // namespace

// Level boards: reading the level file through the factory, finishing, the event handlers,
// the per-frame road, the mouse road with its veto, popups and the cursor choice.
#include "LevelTestSupport.h"

#include "Gui/GuiNodeButton.h"
#include "Misc/ObjectContainers.h"
#include "Profile/LevelState.h"
#include "Profile/ProfileManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

#include "tesk/core/ContentErrors.h"

#include <algorithm>

namespace {

using leveltest::ClickAt;
using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;
using objtest::Errors;
using objtest::ErrorWatch;
using objtest::Recorder;

// Tests that build a Level_Board for a TestLocation and a level description, then drive it by
// broadcast events, by direct mouse calls or by adding it to and removing it from a WidgetManager.
// What the level does is read back from its getters, from the lists and flags of the location, and
// from subscribers: a Recorder collects the entries the level's actions leave, and Take hands them
// over and empties it. Reading errors are gathered by an ErrorWatch and looked up in the shared
// Errors() list. The small subscribers here listen from construction on, so their place and scope
// in a test decide which events they see.
bool HasErrorContaining(const char* text)
{
    return std::any_of(Errors().begin(), Errors().end(),
                       [text](const std::string& error) { return error.find(text) != std::string::npos; });
}

std::vector<std::string> Names(const Level_Board& level)
{
    std::vector<std::string> names;
    for (const GameObjectPtr& object : level.Objects())
        names.emplace_back(object->GetName().c_str());
    return names;
}

// Clears the proceed flag of every click while it lives.
class Veto : public Ovek::Subscriber<GameEvent_MouseClick> {
public:
    Veto() { Ovek::Generator<GameEvent_MouseClick>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_MouseClick& click) override
    {
        // The copy is stored before the flag is written, so seen keeps each click as it arrived,
        // while the write below goes through the reference back to the sender.
        seen.push_back(click);
        click.proceed = !veto;
    }
    bool veto = true;
    std::vector<GameEvent_MouseClick> seen;
};

class Releases : public Ovek::Subscriber<GameEvent_OnMouseUp> {
public:
    Releases() { Ovek::Generator<GameEvent_OnMouseUp>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_OnMouseUp& record) override { seen.push_back(record); }
    std::vector<GameEvent_OnMouseUp> seen;
};

TEST(LevelLoadingTest, ReadsEveryObjectThroughTheFactoryAndSkipsWhatItDoesNotKnow)
{
    // A type that names nothing is told once per run: this reading tells it again.
    tesk::ForgetNamesTold();
    ErrorWatch watch;
    tesk::ForgetNamesTold();
    TestLocation location;
    // The constructor already reads the file: names, errors and content are checked right after
    // it, with no finishing step between.
    Level_BoardPtr level(new Level_Board(&location, Desc("hall")));

    // The comparison includes the order of the objects, not just which ones exist.
    EXPECT_EQ(Names(*level),
              (std::vector<std::string>{"hall.lamp", "hall.statue", "hall.shell", "hall.door", "hall.chest",
                                        "hall.rope"}))
        << "the object of an unknown type is skipped, the others are made";
    EXPECT_TRUE(HasErrorContaining("object type \"clickobj\" names nothing among the object types (it may be: "))
        << "types compare exactly";
    EXPECT_TRUE(HasErrorContaining("hall/gameobjects.xml, line 8: element \"Mystery\" is not read in \"Scene\" (it may be: "));
    EXPECT_TRUE(HasErrorContaining("hall/gameobjects.xml, line 40: element \"Whatnot\" is not read in \"GameObjects\""));

    const LevelContent& content = level->Content();
    EXPECT_EQ(content.levelFolder, "locations\\bay\\hall\\");
    EXPECT_EQ(content.levelRect, Fendle::TRect<int>(0, 0, 1024, 768)) << "no rect: the whole screen";
    EXPECT_EQ(content.cursorId, 7);
    EXPECT_TRUE(content.disableApplyBlinking);
    // ASSERT rather than EXPECT: with fewer than three animations the index 2 below would read
    // past the end of the vector.
    ASSERT_EQ(content.animations.size(), 3u);
    EXPECT_EQ(content.animations[2].name, "hall.door") << "an object's Anima takes the object's name";

    const GameObject* statue = level->FindObject("hall.statue");
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->Kind(), kAnimaObj);
    EXPECT_FALSE(statue->Settings().defaultStateFlags.enable) << "an AnimaObj's template is disabled";
    // An empty reaction block is reported with its object; the elements after it are read.
    EXPECT_TRUE(HasErrorContaining("the object hall.statue cannot use its element <Deselected>"));
    EXPECT_NE(statue->Settings().FindBlock("MouseUp"), nullptr);
    // The mask picks out the one bit under test, so other hint bits of the shell may be set
    // without failing this.
    EXPECT_EQ(level->FindObject("hall.shell")->Settings().defaultStateFlags.hintBits & StateFlags::kEnableToHint,
              StateFlags::kEnableToHint);

    const LinkInfo& ropeLinks = level->FindObject("hall.rope")->Settings().links;
    ASSERT_EQ(ropeLinks.objects.size(), 2u) << "the key hands over only the link the apply object lacks";
    EXPECT_EQ(ropeLinks.objects[0].name, "hall.door");
    EXPECT_EQ(ropeLinks.objects[1].name, "hall.lamp");
    EXPECT_FLOAT_EQ(ropeLinks.delay, 2.0f) << "the apply object takes the key's delay";
}

// Every level of the game has its content file: one without it is empty, and told once.
TEST(LevelLoadingTest, AMissingFileGivesAnEmptyLevelToldOnce)
{
    ErrorWatch watch;
    TestLocation location;
    Level_BoardPtr level(new Level_Board(&location, Desc("nowhere")));
    EXPECT_TRUE(level->Objects().empty());
    // The exact count is what proves the error is told only once, and it guards the index 0 used
    // next.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("nowhere/gameobjects.xml: the level's content is missing"), std::string::npos)
        << Errors()[0];
}

TEST(LevelLoadingTest, AStrayAngleBracketIsAContentErrorWithItsLine)
{
    ErrorWatch watch;
    TestLocation location;
    Level_BoardPtr level(new Level_Board(&location, Desc("stray")));
    // The markup up to the next ">" is lost, as any XML reader would lose it, but it is told.
    EXPECT_EQ(Names(*level), (std::vector<std::string>{"stray.lamp"}));
    ASSERT_EQ(Errors().size(), 1u);
    // Error texts write the path with forward slashes, although the level's folder in its content
    // is kept with backslashes.
    EXPECT_NE(Errors()[0].find("locations/bay/stray/gameobjects.xml"), std::string::npos) << Errors()[0];
    EXPECT_NE(Errors()[0].find("line 5, column 5"), std::string::npos) << Errors()[0];
}

TEST(LevelBoardTest, ClicksTakeTheVetoableRoadToTheObjects)
{
    TestLocation location;
    Level_BoardPtr level = FinishedLevel(location, Desc("hall"));
    Recorder recorder;
    Releases releases;
    // A level that is no popup runs its enter actions from SetActive. The MouseEnter further down
    // adds no entry, as the empty Take after the vetoed click shows.
    level->SetActive(true, true);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"hall entered"});

    level->MouseEnter();
    {
        // The inner block ends the life of the veto. If it lived on, the second click would be
        // refused as well.
        Veto veto;
        ClickAt(location, *level, 250, 50);
        // One click makes two events, the press and the release, and each of them can be vetoed on
        // its own.
        ASSERT_EQ(veto.seen.size(), 2u);
        EXPECT_TRUE(veto.seen[0].down);
        EXPECT_FALSE(veto.seen[1].down);
        EXPECT_TRUE(recorder.Take().empty()) << "a vetoed click reaches no object";
        // A vetoed release is not reported as a miss either: no GameEvent_OnMouseUp is sent for
        // it.
        EXPECT_TRUE(releases.seen.empty());
    }
    ClickAt(location, *level, 250, 50);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"lamp clicked"});
    ASSERT_EQ(releases.seen.size(), 1u);
    EXPECT_TRUE(releases.seen[0].handled);
    EXPECT_EQ(releases.seen[0].x, 250);

    ClickAt(location, *level, 500, 700);
    // Releases is not emptied between clicks, unlike the recorder, so the count grows and the new
    // record is at index 1.
    ASSERT_EQ(releases.seen.size(), 2u);
    EXPECT_FALSE(releases.seen[1].handled) << "a release over nothing is a miss";

    level->SetActive(false, true);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"hall left"});
}

TEST(LevelBoardTest, StateAndDoneEventsReachOnlyTheirLevel)
{
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    // Done events are broadcast, and a level picks out its own by name. One name here belongs to
    // another level and the other is the level's bare name without an object; neither may finish
    // the lamp.
    Ovek::GenerateEvent(GameEvent_setDone{"box.lamp", 0.0f});
    Ovek::GenerateEvent(GameEvent_setDone{"hall", 0.0f});
    EXPECT_FALSE(hall->FindObject("hall.lamp")->IsFinished());
    // With a delay of 0 the event takes effect inside GenerateEvent; no GameUpdate is needed
    // before the check.
    Ovek::GenerateEvent(GameEvent_setDone{"hall.lamp", 0.0f});
    EXPECT_TRUE(hall->FindObject("hall.lamp")->IsFinished());
    EXPECT_FALSE(hall->FindObject("hall.door")->IsFinished());
}

TEST(LevelBoardTest, ADelayedSkipPointCountsOnlyWhileItsLevelIsCurrent)
{
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    // The delay of 0.5 runs down only while the level is current and the location is not paused.
    // The update of 1.0 before the level is current counts nothing, 0.4 leaves 0.1, the paused 1.0
    // counts nothing, and the last 0.2 uses up the rest.
    Ovek::GenerateEvent(GameEvent_SkipPoint{"hall", 0.5f});
    // This one has no delay, so if the level took skip points of other names the check below would
    // fail at once.
    Ovek::GenerateEvent(GameEvent_SkipPoint{"other", 0.0f});
    EXPECT_FALSE(hall->Puzzle().skipped);
    Ovek::GenerateEvent(gamelib::event::GameUpdate{1.0f});
    EXPECT_FALSE(hall->Puzzle().skipped) << "not the current level: the delay waits";
    location.current = hall.get();
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.4f});
    EXPECT_FALSE(hall->Puzzle().skipped);
    location.paused = true;
    Ovek::GenerateEvent(gamelib::event::GameUpdate{1.0f});
    EXPECT_FALSE(hall->Puzzle().skipped) << "a paused location runs nothing";
    location.paused = false;
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.2f});
    EXPECT_TRUE(hall->Puzzle().skipped);

    hall->SkipPuzzle();
    // The event names this level and asks for the mode to be on, so only the skipped state can be
    // what keeps it off.
    Ovek::GenerateEvent(GameEvent_SetPuzzleMode{"hall", true});
    EXPECT_FALSE(hall->Puzzle().mode) << "a skipped puzzle takes no puzzle mode again";
}

TEST(LevelBoardTest, APopupIsPlacedByItsRectangleAndClosesByAPressOutside)
{
    TestLocation location;
    Level_BoardPtr box = FinishedLevel(location, Desc("box", true));
    // The rectangle is x, y, width and height. It spans 412 to 612 across and 334 to 435 down, so
    // the point 500, 400 used below is inside and 10, 10 is outside.
    EXPECT_EQ(box->Content().levelRect, Fendle::TRect<int>(412, 334, 200, 101));
    ASSERT_NE(box->SceneRoot(), nullptr);
    EXPECT_EQ(box->SceneRoot()->position(), Vector3(412.0f, 334.0f, 0.0f));
    // The offset is the popup's position negated; added to a screen point it gives a point in the
    // level's own coordinates.
    EXPECT_EQ(box->SelectionManager().GetOriginOffset(), TVector2<float>(-412.0f, -334.0f));

    ASSERT_NE(box->PopupFader(), nullptr);
    box->SetPopupFade(true);
    // The point lies inside the rectangle, so the running fade alone makes it invisible to the
    // mouse.
    EXPECT_FALSE(box->IsPointVisible(500, 400)) << "the mouse passes through while the popup zooms";
    // A single step of 1.0 brings the fade to its end; without it the popup would go on letting
    // the mouse through.
    box->PopupFader()->Update(1.0f);
    EXPECT_TRUE(box->IsPointVisible(500, 400));

    Recorder recorder;
    // A popup runs its enter and leave actions from MouseEnter and MouseLeave, each time the mouse
    // comes and goes; SetActive is not called in this test.
    box->MouseEnter();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"box entered"});
    // With the offset the screen point becomes 462 - 412 = 50 and 384 - 334 = 50, which is where
    // the wick is hit.
    ClickAt(location, *box, 462, 384);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"wick clicked"}) << "popup points are shifted to the level";
    box->MouseLeave();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"box left"});
    box->MouseEnter();
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"box entered"});

    // The press alone asks for the closing, before any release. The level does not close itself
    // but hands the location a jump with its own name and popup set to false.
    box->MouseDown(10, 10, 0, 1);
    ASSERT_EQ(location.jumps.size(), 1u);
    EXPECT_EQ(location.jumps[0].level_name, "box");
    EXPECT_FALSE(location.jumps[0].popup) << "a press outside closes the popup";

    box->PassSkipPoint(false);
    // The same press as before, so an unchanged count of one jump shows that the passed skip point
    // made the difference.
    box->MouseDown(10, 10, 0, 1);
    EXPECT_EQ(location.jumps.size(), 1u) << "after its skip point the popup stays open";
}

// A popup whose puzzle was skipped comes back from the saved game as it was left: open, it
// takes no click, neither on its objects nor outside to close it, and its close button is off.
TEST(LevelBoardTest, ASkippedPopupRestoredFromASaveTakesNoClicks)
{
    TestLocation location;
    Level_BoardPtr box = FinishedLevel(location, Desc("box", true));
    LevelState saved(nstd::string("box"));
    saved.PuzzleSkiped = true;
    // The state is restored before the popup goes on screen, as when a saved game is loaded.
    box->RestoreState(saved);
    Fendle::WidgetManager manager;
    manager.AddWidget(box.get());
    ASSERT_NE(box->PopupFader(), nullptr);
    // The fade has to be finished first. While it runs the popup lets the mouse through anyway,
    // and a click without effect would say nothing about the skipped puzzle.
    box->PopupFader()->Update(1.0f);
    ASSERT_TRUE(box->IsPointVisible(500, 400));
    Recorder recorder;
    box->MouseEnter();
    // Drops whatever entering recorded, so the check after the click sees the click alone.
    recorder.Take();
    EXPECT_FALSE(box->IsClickable());
    ClickAt(location, *box, 462, 384);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{}) << "the wick takes no click";
    box->MouseDown(10, 10, 0, 1);
    EXPECT_TRUE(location.jumps.empty()) << "a press outside does not close it";
    // The popup may have no close button here, so its state is checked only when there is one.
    if (box->PopupCloseButton() != nullptr) {
        EXPECT_TRUE(box->PopupCloseButton()->mDisabled);
    }
    manager.RemoveWidget(box.get());
}

TEST(LevelBoardTest, TheCursorComesFromTheLevelCursorAndTheLevel)
{
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    EXPECT_EQ(hall->GetCursor(), -1) << "no level cursor: no cursor";
    location.cursor = new Level_Cursor("bay");
    // The 7 is the cursorId read from the hall's content. It counts only once the location has a
    // level cursor, which is why the same call gave -1 before.
    EXPECT_EQ(hall->GetCursor(), 7) << "the level's own cursor_id";
    location.penalty = new Penalty;
    location.penalty->SetEnabled(true);
    // Five misses with no update between them are enough to freeze the mouse, and the freeze goes
    // before the level's own cursor.
    for (int i = 0; i < 5; ++i)
        location.penalty->OnMissClick();
    EXPECT_EQ(hall->GetCursor(), -1) << "frozen: the plain pointer (none in this test)";
}

TEST(LevelBoardTest, BindingPlacesAnimationsAndGivesObjectsTheirVisuals)
{
    ErrorWatch watch;
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    Errors().clear();  // those of reading the file
    Fendle::WidgetManager manager;
    // Adding the level to the manager is what binds the visuals; until then it has only the
    // descriptions it read.
    manager.AddWidget(hall.get());
    EXPECT_TRUE(hall->IsVisualsPrepared());
    EXPECT_EQ(location.pending, 1) << "the level waits for its first draw";
    ASSERT_EQ(hall->BoardAnimas().size(), 3u);

    const BoardAnima& gull = *hall->BoardAnimas()[0];
    const BoardAnima& chick = *hall->BoardAnimas()[1];
    EXPECT_EQ(chick.Parent(), &gull);
    EXPECT_EQ(chick.GetPos(), Vector3(110.0f, 130.0f, 5.0f)) << "a child's pos is absolute";
    // The scene node holds the place relative to the parent: 110, 130, 5 less the gull's 100, 100,
    // 5 gives 10, 30, 0. A child placed by its absolute position would be shifted twice.
    EXPECT_EQ(chick.PositionNode()->position(), Vector3(10.0f, 30.0f, 0.0f));

    GameObject* door = hall->FindObject("hall.door");
    // The cast gives null both when the door has no visual and when it has one of another class,
    // so one check covers the two.
    auto* visual = dynamic_cast<BoardAnimaContainer*>(door->Visual());
    ASSERT_NE(visual, nullptr) << "the object's Anima became its visual";
    // The rectangle reaches from 685 to 715 and from 395 to 405. The point 700, 400 is its middle,
    // and x = 685 lies exactly on the left edge, which does not count as a hit.
    EXPECT_EQ(visual->GetRect(), Fendle::TRect<int32_t>(685, 395, 30, 10));
    EXPECT_TRUE(visual->HitTest(700.0f, 400.0f));
    EXPECT_FALSE(visual->HitTest(685.0f, 400.0f)) << "the edge is outside";
    EXPECT_TRUE(hall->SceneGroup()->hasChild(gull.TopNode())) << "an unbound animation hangs in the level";
    EXPECT_FALSE(hall->SceneGroup()->hasChild(chick.TopNode())) << "a child hangs in its parent";

    manager.RemoveWidget(hall.get());
    // The second adding must find the visuals in place; binding again would double the count of
    // three.
    manager.AddWidget(hall.get());
    EXPECT_EQ(hall->BoardAnimas().size(), 3u) << "without LevelResourcesRelease visuals are bound once";
    manager.RemoveWidget(hall.get());
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}

// With "LevelResourcesRelease" a level that leaves the screen lets its visuals go and binds
// them again when it comes back: the animations are placed anew and the objects answer clicks.
TEST(LevelBoardTest, WithLevelResourcesReleaseALevelBindsItsVisualsAgainWhenItComesBack)
{
    ErrorWatch watch;
    tesk::AppProps props;
    props["LevelResourcesRelease"] = nstd::string("1");
    TestLocation location;
    Level_BoardPtr hall = FinishedLevel(location, Desc("hall"));
    Errors().clear();
    Fendle::WidgetManager manager;
    manager.AddWidget(hall.get());
    ASSERT_EQ(hall->BoardAnimas().size(), 3u);
    // The object outlives the level's time off screen, so this pointer stays good; only its visual
    // is dropped and made anew.
    GameObject* door = hall->FindObject("hall.door");
    manager.RemoveWidget(hall.get());
    EXPECT_FALSE(hall->IsVisualsPrepared());
    EXPECT_TRUE(hall->BoardAnimas().empty());
    // The object's link to its visual is cleared together with the animations, so it does not
    // point at one that is gone.
    EXPECT_EQ(door->Visual(), nullptr);

    manager.AddWidget(hall.get());
    EXPECT_TRUE(hall->IsVisualsPrepared());
    ASSERT_EQ(hall->BoardAnimas().size(), 3u);
    // The animation is fetched afresh from the level: the list was emptied, so a reference taken
    // before the removal would be dead.
    EXPECT_TRUE(hall->SceneGroup()->hasChild(hall->BoardAnimas()[0]->TopNode()));
    auto* visual = dynamic_cast<BoardAnimaContainer*>(door->Visual());
    ASSERT_NE(visual, nullptr) << "the door has its animation again";
    EXPECT_TRUE(visual->HitTest(700.0f, 400.0f));
    manager.RemoveWidget(hall.get());
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}

} // namespace

namespace {

// The saved game of the current player: the level's deleted objects are not made again.
TEST(LevelLoadingTest, ObjectsTheSavedLevelDeletedAreNotMade)
{
    // The profile manager is shared by the whole program, so this test creates it and must destroy
    // it at its end, or later tests would read this saved game.
    ProfileManagerHolder::Create("Profiles.xml");
    ProfileGameState& game = GetProfileManager()->GetCurrentProfileForWrite().gameState;
    game.GameMode = ProfileGameState::kModeStory;
    game.StandartLocation = LocationState(nstd::string("bay"));
    // The reference leads into the profile's own state, so the deleted names written next are what
    // the level finds when it reads.
    LevelState& saved = game.StandartLocation.GetLevelState(nstd::string("hall"));
    saved.DeletedObjs = {nstd::string("lamp"), nstd::string("hall.door")};

    TestLocation location;
    // The level is built after the saved state is filled, because deleted objects are left out
    // while the file is read and not removed afterwards.
    Level_BoardPtr level(new Level_Board(&location, Desc("hall")));
    EXPECT_EQ(level->FindObject("hall.lamp"), nullptr) << "the name as written matches";
    EXPECT_NE(level->FindObject("hall.door"), nullptr) << "a qualified name does not match the attribute";
    // The level goes before the profile manager it was read with.
    level.reset();
    ProfileManagerHolder::Destroy();
}

} // namespace

// The object kinds on the sample game's Shore: the net captures the moth and lets it go, the
// mooring rope is dragged through its states, the lighthouse door stays shut until the map is
// found and then its circle menu opens and takes the key, and the cottage's pipe of the find
// list bursts once, on its real find only.
#include "LevelTestSupport.h"
#include "Source/Clicks.h"

#include "GameObjects/CISpyObj.h"
#include "GameObjects/Capture_Obj.h"
#include "GameObjects/Drag_Obj.h"
#include "GameObjects/Key_Obj.h"
#include "Profile/LevelState.h"
#include "SampleProgram.h"
#include "SavedProfileSupport.h"
#include "_fendle/GoldenPicture.h"
#include "core/TestDataFiles.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ImageLib.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

namespace {

using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

// Records the object names of the done events in the order they arrive. It hears them from its
// construction on, so a test creates it just before the step it wants to watch.
class Dones : public Ovek::Subscriber<GameEvent_setDone> {
public:
    Dones() { Ovek::Generator<GameEvent_setDone>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_setDone& record) override { names.emplace_back(record.obj_name.c_str()); }
    std::vector<std::string> names;
};

// Each test gets a freshly built Shore and drives it directly: clicks and drags go to the level's
// selection manager and time passes only through Frame, with no widget manager in between. Tests
// that need whole pictures use ShoreScreen instead.
class ShoreKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp here, but TearDown still runs; it tells this case by resources being
        // null.
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        ASSERT_TRUE(program.StartContent());
        Ovek::InstallParticleResources();
        resources = std::make_unique<Fendle::ResourceManager>();
        // A fatal failure inside the helper would only leave the helper; the wrapper makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(sampletest::LoadSampleGroups(*resources));
        location.folder = "locations\\shore\\";
        location.name = "shore";
        location.cursor = new Level_Cursor("shore");
        shore = Show();
    }
    void TearDown() override
    {
        if (!resources)
            return;
        // The level goes first, then the cursor and the resource manager that it was built with.
        shore.reset();
        location.cursor.reset();
        resources.reset();
        // The maker is set for the whole class, not for one manager, so it would otherwise stay in
        // force for the tests that follow.
        Fendle::ResourceManager::SetPSystemMaker(nullptr);
        // Back to the test data that the other level tests read.
        program.Stop();
        ASSERT_TRUE(vfstest::MountTestData());
    }
    // A level of the Shore's location (the Shore itself by default) built, its visuals made,
    // restored from a new game's empty record (every object in its first state, as a new game
    // starts it) and shown as the current level.
    Level_BoardPtr Show(const char* name = "Shore")
    {
        objtest::ErrorWatch watch;
        Level_BoardPtr level = FinishedLevel(location, Desc(name));
        // The record is restored before the animations are bound and the visuals made, so these
        // are built for the state that each object has entered. The level becomes current and
        // active only once it is complete.
        level->RestoreState(LevelState());
        level->BindBoardAnimas();
        for (const GameObjectPtr& object : level->Objects())
            object->CreateVisuals();
        location.current = level.get();
        level->SetActive(true, false);
        // The message after the check is evaluated only when the check fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
        return level;
    }
    // Looks only among names starting with "Shore.", so objects of another level must be fetched
    // with FindObject. A missing object or a wrong kind is reported but still returns null,
    // because a function with a result cannot use ASSERT; callers check the pointer before using
    // it.
    template <class Kind>
    Kind* Find(const char* name)
    {
        auto* object = dynamic_cast<Kind*>(shore->FindObject(nstd::string("Shore.") + name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    GameObj_SelectionManager& Mouse() { return shore->SelectionManager(); }
    void Frame(float dt = 0.02f) { shore->OnGameUpdate(dt); }
    // The mouse is placed and the manager updated before the press, and one frame runs afterwards
    // so that the level can act on the click before the test looks at it.
    void Click(float x, float y)
    {
        Mouse().MouseEnter();
        Mouse().SetMousePos(TVector2<float>(x, y));
        Mouse().Update();
        clicktest::Click(Mouse(), x, y);
        Frame();
    }
    // The whole distance is covered in one move and no frame follows, so what a test reads next is
    // the direct result of the mouse events.
    void Drag(TVector2<float> from, TVector2<float> to)
    {
        Mouse().MouseEnter();
        Mouse().SetMousePos(from);
        Mouse().MouseDown(from, 0);
        Mouse().MouseMove(to, TVector2<float>(to.x - from.x, to.y - from.y));
        Mouse().MouseUp(to, 0);
    }
    Selectable* Carried() { return location.cursor->GetSelectedObj()->GetCarried(); }

    sampletest::ScopedSampleProgram program;
    std::unique_ptr<Fendle::ResourceManager> resources;
    TestLocation location;
    Level_BoardPtr shore;
};

TEST_F(ShoreKindsTest, TheNetCapturesTheMothAndReleasesIt)
{
    auto* net = Find<Capture_Obj>("net");
    GameObject* moth = shore->FindObject(nstd::string("Shore.moth"));
    ASSERT_TRUE(net && moth);
    Click(620, 560);
    ASSERT_EQ(Carried(), net);
    ASSERT_TRUE(net->GetHeldVisual()) << "the net shows at the cursor";
    Click(560, 470);
    EXPECT_EQ(net->Captive(), moth);
    EXPECT_EQ(Carried(), nullptr);
    // The captive is set by the click itself; the net's alpha and position over it are read after
    // a further frame.
    Frame();
    EXPECT_EQ(net->CapturedAlpha(), 255) << "the net lies over the moth";
    EXPECT_FLOAT_EQ(net->CapturedPosition().x, 560.0f);

    Click(560, 470);  // the net over the moth is taken again
    EXPECT_EQ(Carried(), net);
    EXPECT_EQ(net->Captive(), nullptr);
    EXPECT_FALSE(moth->IsCaptured());
}

TEST_F(ShoreKindsTest, TheRopeIsDraggedThroughItsStatesUntilItIsFree)
{
    auto* rope = Find<Drag_Obj>("rope");
    ASSERT_NE(rope, nullptr);
    const Vector3 at = rope->GetPos();
    Drag(TVector2<float>(at.x, at.y), TVector2<float>(at.x + 50, at.y));
    EXPECT_EQ(rope->StateIndex(), 1);
    EXPECT_FALSE(rope->IsFinished());
    // The second pull grabs the rope 10 pixels beside its position and moves 100 pixels, which
    // takes it from state 1 to 2, its last.
    Drag(TVector2<float>(at.x + 10, at.y), TVector2<float>(at.x + 110, at.y));
    EXPECT_EQ(rope->StateIndex(), 2);
    EXPECT_TRUE(rope->IsFinished()) << "free of the bollard: done";
    EXPECT_EQ(rope->GetPos().x, at.x) << "a controlled drag leaves the rope in place";
}

TEST_F(ShoreKindsTest, TheDoorsCircleMenuOpensAndTakesTheKey)
{
    auto* door = Find<Key_Obj>("door");
    ASSERT_NE(door, nullptr);
    // Before the map shows the way the door stays shut: a click opens no menu.
    Click(860, 215);
    EXPECT_FALSE(door->IsOpen());
    // Twenty frames of 0.05 make one second, time enough for a menu to begin to show if the click
    // had opened one.
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
    EXPECT_EQ(door->MenuAlpha(), 0.0f);
    door->SetStateByName("found");  // the torn map put together
    Click(860, 215);
    EXPECT_TRUE(door->IsOpen());
    // The menu fades in over several frames. The loop ends at full alpha, and its limit of 200
    // frames, or 10 seconds, keeps a menu that never opens from hanging the test.
    for (int i = 0; i < 200 && door->MenuAlpha() < 255.0f; ++i)
        Frame(0.05f);
    EXPECT_EQ(door->MenuAlpha(), 255.0f);
    EXPECT_EQ(door->BigRadius(), 200.0f) << "the ring picture's width";

    Dones dones;
    // The carried item bears the name of the belt's key, and that name, not the door's, is what
    // the done event reports once the door has taken it.
    boost::intrusive_ptr<objtest::CarriedItem> key(new objtest::CarriedItem("BeltPack.key"));
    ASSERT_TRUE(location.cursor->GetSelectedObj()->Select(key.get()));
    Click(880, 210);  // on the ring
    EXPECT_TRUE(door->Circles()[0]->IsFound());
    EXPECT_TRUE(door->Settings().appliedObjects[0].runtime);
    EXPECT_EQ(dones.names, (std::vector<std::string>{"BeltPack.key"})) << "the key is used up";
    Frame();
    EXPECT_TRUE(door->IsFinished());
}

TEST_F(ShoreKindsTest, AFindListObjectBurstsOnItsFindWithItsOwnCopyAndNotOnRestore)
{
    // The cottage's pipe, shown as the level under the mouse.
    shore = Show("Cottage");
    auto* pipe = dynamic_cast<CISpyObj*>(shore->FindObject(nstd::string("Cottage.pipe")));
    ASSERT_NE(pipe, nullptr);
    auto* shared = static_cast<Ovek::particle_system_definition*>(resources->GetPSystem("PS_OWN_IPSY"));
    ASSERT_NE(shared, nullptr);
    // The shape's address is noted before the burst. If the burst put its mask into the shared
    // definition, the address would differ afterwards, and other users of the definition would get
    // the pipe's shape.
    const Ovek::emitter_shape* sharedShape = shared->emitter.shape.get();
    Click(924, 614);
    EXPECT_FALSE(pipe->IsFinished()) << "not listed by the find list yet";
    // From this call on the same click counts, even though the argument is false.
    pipe->SetInSpyList(false);
    Click(924, 614);
    ASSERT_TRUE(pipe->IsFinished());
    EXPECT_NE(pipe->BurstNode(), nullptr) << "the burst plays where the pipe was";
    boost::intrusive_ptr<Fendle::MemoryImage> mask(new Fendle::MemoryImage());
    EXPECT_TRUE(ImageLib::LoadImage(mask.get(), pipe->DoneParticle()->maskPath, false, nstd::string()))
        << "the burst is shaped by the pipe's own picture";
    EXPECT_EQ(shared->emitter.shape.get(), sharedShape) << "the shared definition keeps its own shape";

    ObjectState saved;
    pipe->SaveState(saved);
    // A finished object is saved as state -1, and this value alone tells the restored pipe that it
    // was found.
    EXPECT_EQ(saved.state, -1);
    // Show gives the new level an empty record, so its pipe starts unfound; only the pipe's own
    // record is then restored onto it.
    Level_BoardPtr again = Show("Cottage");
    auto* restored = dynamic_cast<CISpyObj*>(again->FindObject(nstd::string("Cottage.pipe")));
    ASSERT_NE(restored, nullptr);
    restored->RestoreState(saved);
    EXPECT_TRUE(restored->IsFinished());
    EXPECT_EQ(restored->BurstNode(), nullptr) << "a pipe found before the save does not burst again";
}

// The Shore shown through the widget manager from a fixed start: clock, particle and
// animation generators seeded, so that two showings frame by frame look the same.
class ShoreScreen {
public:
    explicit ShoreScreen(TestLocation& location) : mLocation(location)
    {
        // The clock and both seeds are set before the level is built, so anything drawn or timed
        // during building is repeatable too. Each new screen sets them again, which makes the
        // showings comparable.
        tesk::MsTimer::UseVirtualClock(1000);
        Ovek::UpdateAnimaClock();
        sampletest::SeedParticles();
        BoardAnima::FrameRandom().Seed(0xDEADDEADu);
        // Screen and level have the same size, so click positions and picture pixels use the same
        // coordinates.
        mManager.SetScreenMapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
        level = FinishedLevel(location, Desc("Shore"));
        // As a level's restore does when a location starts: every object enters its first state.
        for (const GameObjectPtr& object : level->Objects())
            object->ResetToFirstState();
    }
    ~ShoreScreen() { mManager.RemoveAllWidgets(false, false); }
    void Show()
    {
        mManager.AddWidget(level.get());
        mLocation.current = level.get();
        level->SetActive(true, true);
    }
    // The same 20 ms are given in three units: 0.02 seconds to the game update, 2 hundredths to
    // the widgets and 20 milliseconds to the clock. They must change together or animations and
    // game logic drift apart.
    void Frame()
    {
        Ovek::GenerateEvent(gamelib::event::GameUpdate{0.02f});
        mManager.UpdateFrameF(2);
        tesk::MsTimer::AdvanceVirtualClock(20);
        Ovek::UpdateAnimaClock();
        ++frames;
    }
    // A click costs one counted frame, so showings with and without clicks can still be run to the
    // same total.
    void Click(float x, float y)
    {
        clicktest::Click(level->SelectionManager(), x, y);
        Frame();
    }
    boost::intrusive_ptr<Fendle::MemoryImage> Picture(goldentest::PictureFrame& frame)
    {
        return frame.Draw(1024, 768, 0xFF000000u, [this](Fendle::Graphics& g) { mManager.DrawScreen(g); });
    }

    Level_BoardPtr level;
    int frames = 0;

private:
    TestLocation& mLocation;
    Fendle::WidgetManager mManager;
};

// Compares every pixel exactly, alpha included. Both pictures must be 1024 x 768 with 32 bits a
// pixel, as Picture draws them; the size is not checked.
bool SamePixels(Fendle::MemoryImage& a, Fendle::MemoryImage& b)
{
    const auto* pa = static_cast<const uint32_t*>(a.GetBits(true));
    const auto* pb = static_cast<const uint32_t*>(b.GetBits(true));
    return std::equal(pa, pa + 1024 * 768, pb);
}

TEST_F(ShoreKindsTest, SaveQuitAndRestartShowsTheShoreAsItWasLeft)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    // The fixture's own Shore is let go, since this test builds its levels through ShoreScreen.
    shore.reset();
    savetest::StoryProfile profile;
    constexpr int kFrames = 400;  // long enough for the door's menu to open fully

    boost::intrusive_ptr<Fendle::MemoryImage> played;
    {
        ShoreScreen screen(location);
        screen.Show();
        screen.Click(620, 560);  // the net
        screen.Click(560, 470);  // over the moth
        screen.level->FindObject(nstd::string("Shore.door"))->SetStateByName("found");
        screen.Click(860, 215);  // the door's menu
        GameObj_SelectionManager& mouse = screen.level->SelectionManager();
        mouse.MouseDown(TVector2<float>(340, 660), 0);  // the rope pulled free
        mouse.MouseMove(TVector2<float>(460, 660), TVector2<float>(120, 0));
        mouse.MouseUp(TVector2<float>(460, 660), 0);
        // The three clicks have used 3 frames, so 397 more follow. Every showing thus ends at 400
        // frames, or 8 seconds of virtual time, and its animations stand at the same point.
        while (screen.frames < kFrames)
            screen.Frame();
        // Saved at the same frame as the picture is taken, so the record and the picture describe
        // one moment.
        screen.level->SaveState(false);
        played = screen.Picture(frame);
    }
    profile.SaveAndRestart();

    boost::intrusive_ptr<Fendle::MemoryImage> restored;
    {
        ShoreScreen screen(location);
        // The saved record replaces the first states that the constructor set, and does so before
        // the level is shown and its frames begin.
        screen.level->RestoreState(*profile.Level(location.name, "Shore"));
        screen.Show();
        while (screen.frames < kFrames)
            screen.Frame();
        restored = screen.Picture(frame);
        auto* net = dynamic_cast<Capture_Obj*>(screen.level->FindObject(nstd::string("Shore.net")));
        ASSERT_NE(net, nullptr);
        EXPECT_NE(net->Captive(), nullptr) << "the moth is under the net again";
    }
    boost::intrusive_ptr<Fendle::MemoryImage> fresh;
    {
        // The counter-check: with no record restored, the picture must differ. Otherwise the match
        // above could come from a picture that the player's actions never changed.
        ShoreScreen screen(location);
        screen.Show();
        while (screen.frames < kFrames)
            screen.Frame();
        fresh = screen.Picture(frame);
    }
    EXPECT_TRUE(SamePixels(*played, *restored)) << "the restored shore looks as it was left";
    EXPECT_FALSE(SamePixels(*played, *fresh)) << "and not as a fresh one";
}

} // namespace

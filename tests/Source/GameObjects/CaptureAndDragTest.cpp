// Capture objects (a net and a moth) and drag objects (levers, knobs and sliders).
#include "KindsTestSupport.h"

#include "GameObjects/Capture_Obj.h"
#include "GameObjects/Drag_Obj.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using objtest::KindLevel;
using objtest::Recorder;

// Covers 80..120 on both axes, so a click at (100, 100) hits it. The two task lists leave "net up"
// and "net down" in the recorder as the net enters and leaves the hand, which lets the tests check
// the order of steps around a capture. With release_when_done the captive is freed by Finish()
// alone, without a Decapture event.
const char* const kNet = R"(<GameObject name="net" release_when_done="true">
    <Collision><CollisionRect center="100 100" wh="40 40"/></Collision>
    <Selected><TaskList id="net up"/></Selected>
    <Deselected><TaskList id="net down"/></Deselected>
</GameObject>)";
// Covers 290..310 across, well clear of the net, so each click has one target. "moth flies"
// appears in no expected list: a click with the net in hand must run the capture reaction in place
// of the moth's own click.
const char* const kMoth = R"(<GameObject name="moth">
    <Collision><CollisionRect center="300 100" wh="20 20"/></Collision>
    <MouseUp><TaskList id="moth flies"/></MouseUp>
    <CaptureObjects><Object name="net"><TaskList id="moth caught"/></Object></CaptureObjects>
    <Decaptured><TaskList id="moth free"/></Decaptured>
</GameObject>)";

// Follows one whole round: the net is picked up, used on the moth, shown over it, and clicked
// there to let the moth go.
TEST(CaptureObjTest, ANetCapturesAMothAndLetsItGoWhenPickedUpAgain)
{
    KindLevel level;
    auto net = level.Add<Capture_Obj>(kNet);
    auto moth = level.Add<GameObject>(kMoth);
    Recorder recorder;
    level.Click(100, 100);
    // Stops the test here if the net is not in the hand, since the next click would then be a
    // plain click on the moth.
    ASSERT_EQ(level.holder.GetCarried(), net.get());
    level.Click(300, 100);
    EXPECT_EQ(net->Captive(), moth.get());
    EXPECT_TRUE(moth->IsCaptured());
    EXPECT_EQ(level.holder.GetCarried(), nullptr);
    // The moth's reaction runs while the net is still in the hand; the net is put down afterwards.
    // Take() also empties the log, so the later list holds the second round only.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"net up", "moth caught", "net down"}));

    // The capture itself does not show the picture. Its alpha and position are set by the next
    // update, which is why a tick of zero seconds is needed before they are checked.
    EXPECT_EQ(net->CapturedAlpha(), 0);
    level.Tick(0.0f);
    EXPECT_EQ(net->CapturedAlpha(), 255) << "the captured picture shows";
    EXPECT_EQ(net->CapturedPosition().x, moth->GetPos().x);
    EXPECT_FLOAT_EQ(net->CapturedPosition().z, moth->GetPos().z - 0.1f) << "just in front of the captive";
    level.MoveTo(300, 100);
    EXPECT_EQ(level.manager->GetHoveredObject(), net.get()) << "the captive is not hit; the net over it is";
    level.Click(300, 100);
    EXPECT_EQ(level.holder.GetCarried(), net.get());
    EXPECT_EQ(net->Captive(), nullptr);
    EXPECT_FALSE(moth->IsCaptured());
    // The captive is freed before the net's own pick-up reaction runs.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"moth free", "net up"}));
}

// Covers the two ways to lose a captive without clicking the captor: a timed Decapture event and
// finishing the captor.
TEST(CaptureObjTest, DelayedReleasesCountDownAndTheDoneReleaseMovesThePicture)
{
    KindLevel level;
    auto net = level.Add<Capture_Obj>(kNet);
    auto moth = level.Add<GameObject>(kMoth);
    level.Click(100, 100);
    level.Click(300, 100);
    ASSERT_EQ(net->Captive(), moth.get());
    Ovek::GenerateEvent(GameEvent_Decapture{"hall.net", 2.0f});
    Ovek::GenerateEvent(GameEvent_Decapture{"hall.net", 2.0f});
    // Leaves 0.5 of the 2 seconds on both releases, so the moth must still be held.
    level.Tick(1.5f);
    EXPECT_EQ(net->Captive(), moth.get());
    // Made only now, so the pick-up and capture above are not in its log.
    Recorder recorder;
    // 1.5 + 0.5 reaches the delay exactly. Both releases fall due in this one tick, and neither
    // may stay pending, or it would free the next captive.
    level.Tick(0.5f);
    EXPECT_EQ(net->Captive(), nullptr);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"moth free"})) << "two events release once";
    EXPECT_TRUE(net->PendingReleases().empty());

    level.Click(100, 100);  // the net lies where it was dropped: picked up again
    level.Click(300, 100);
    ASSERT_EQ(net->Captive(), moth.get());
    net->Finish();
    EXPECT_EQ(net->Captive(), nullptr) << "release_when_done";
    EXPECT_FALSE(moth->IsCaptured());
}

// Takes a capture and its running release through a save into a freshly built level.
TEST(CaptureObjTest, ASavedCaptureIsCapturedAgainAfterRestore)
{
    ObjectState saved;
    {
        // The inner block ends this level and its objects before the second level is made. Only
        // the record survives, so the link to the moth must be found again by name.
        KindLevel level;
        auto net = level.Add<Capture_Obj>(kNet);
        level.Add<GameObject>(kMoth);
        level.Click(100, 100);
        level.Click(300, 100);
        Ovek::GenerateEvent(GameEvent_Decapture{"hall.net", 3.0f});
        net->SaveState(saved);
    }
    // The record holds the full name with the level in front, although the elements say just
    // "moth".
    EXPECT_EQ(std::string(saved.CapturedObjName.c_str()), "hall.moth");
    ASSERT_EQ(saved.GE_Decaptures.size(), 1u);

    KindLevel level;
    auto net = level.Add<Capture_Obj>(kNet);
    auto moth = level.Add<GameObject>(kMoth);
    Recorder recorder;
    // Net and moth both exist by now, which the restore needs in order to find the captive by
    // name. RestoreState and RestoreCarried together replay the capture through the hand, as the
    // recorded "net up", "moth caught", "net down" shows, and leave the hand empty.
    net->RestoreState(saved);
    level.manager->RestoreCarried();
    EXPECT_EQ(net->Captive(), moth.get());
    EXPECT_EQ(level.holder.GetCarried(), nullptr);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"net up", "moth caught", "net down"}));
    // No time passed between the event and the save, so the full 3 seconds are still to run.
    level.Tick(3.0f);
    EXPECT_EQ(net->Captive(), nullptr) << "the saved release resumes with its remaining delay";

    // Same record but with no captive, to tell "nothing captured" in a save apart from having no
    // save.
    ObjectState empty = saved;
    empty.CapturedObjName.clear();
    auto other = level.Add<Capture_Obj>(R"(<GameObject name="jar" captured_obj="moth"/>)");
    // The short name in captured_obj is completed with the level's name when the element is read.
    EXPECT_EQ(std::string(other->GetCapturedObjectName().c_str()), "hall.moth");
    other->RestoreState(empty);
    EXPECT_TRUE(other->GetCapturedObjectName().empty()) << "a record replaces captured_obj";
}

// A captured picture that is a scene covers the spot its "GameObjectSize" gives around the
// captive, so the captor can be clicked there and picked up again; a scene without that size
// covers no spot.
TEST(CaptureObjTest, ACapturedSceneCoversTheSpotItsSizeGives)
{
    struct Case {
        const char* name;
        int w, h;  // the spot round the captive
        bool hitAtCaptive;
    };
    for (const Case& c : {Case{"jar", 60, 40, true}, Case{"pot", 0, 0, false}}) {
        SCOPED_TRACE(c.name);
        KindLevel level;
        // This rectangle serves the first click only. Once the moth is caught, the captor's
        // rectangle is the spot around the captive.
        auto captor = level.Add<Capture_Obj>(std::string("<GameObject name=\"") + c.name + R"(">
            <Collision><CollisionRect center="100 100" wh="40 40"/></Collision>
        </GameObject>)");
        auto moth = level.Add<GameObject>(kMoth);
        level.Click(100, 100);
        level.Click(300, 100);
        ASSERT_EQ(captor->Captive(), moth.get());
        level.Tick(0.0f);  // the captured picture moves over the captive
        const int x = int(moth->GetPos().x), y = int(moth->GetPos().y);
        // The spot is centred on the captive: 60 by 40 starts 30 to the left and 20 above. For the
        // pot both sizes are zero, leaving an empty rectangle at the captive's position.
        EXPECT_EQ(captor->GetRect(), Fendle::TRect<int32_t>(x - c.w / 2, y - c.h / 2, c.w, c.h));
        const auto hit = [&](int px, int py) { return captor->HitTest(TVector2<float>(float(px), float(py))); };
        EXPECT_EQ(hit(x, y), c.hitAtCaptive);
        // With 60 by 40, the last points inside are 60 / 2 - 1 = 29 to the right and 40 / 2 - 1 =
        // 19 below; 30 to the right is already out.
        EXPECT_EQ(hit(x + 29, y + 19), c.hitAtCaptive) << "right and bottom inside";
        EXPECT_FALSE(hit(x + 30, y)) << "the right edge is outside";
        if (c.hitAtCaptive) {
            level.Click(float(x), float(y));
            EXPECT_EQ(level.holder.GetCarried(), captor.get()) << "the captor with its catch is taken again";
            EXPECT_EQ(captor->Captive(), nullptr);
        }
    }
}

// A lever of four states, driven by a slider or a knob.
std::string Lever(const char* attributes)
{
    // The attributes go into the opening tag, so each test chooses the drag type. Four states make
    // a progress step of 0.25 per state.
    return std::string("<GameObject name=\"lever\" ") + attributes + R"(>
        <Collision><CollisionRect center="100 100" wh="40 40"/></Collision>
        <State name="s0"/><State name="s1"/><State name="s2"/><State name="s3"/>
    </GameObject>)";
}

// Each row drags from (100, 100) to one point and checks the progress that results, including the
// ends of the track and a track without length.
TEST(DragObjTest, GeometriesTurnTheMouseIntoProgress)
{
    struct Case {
        const char* attributes;
        TVector2<float> to;
        float progress;
    };
    // On a track of 100, moving 50 down gives 50 / 100 = 0.5, 40 up is held at 0 and 150 down is
    // held at 1. An angle of 90 turns the track to the left, so x = 50 is halfway. The radius type
    // measures clockwise from straight above: right of the centre is a quarter turn, 0.25, and
    // below it is 0.5. Length 0 must give 0.
    const Case cases[] = {
        {R"(state_control="true" drag_type="linear_drag" length="100")", {100, 150}, 0.5f},
        {R"(state_control="true" drag_type="linear_drag" length="100")", {100, 60}, 0.0f},
        {R"(state_control="true" drag_type="linear_drag" length="100")", {100, 250}, 1.0f},
        {R"(state_control="true" drag_type="linear_drag" length="100" angle="90")", {50, 100}, 0.5f},
        {R"(state_control="true" drag_type="radius_drag")", {150, 100}, 0.25f},
        {R"(state_control="true" drag_type="radius_drag")", {100, 150}, 0.5f},
        {R"(state_control="true" drag_type="linear_drag" length="0")", {100, 150}, 0.0f},
    };
    for (const Case& c : cases) {
        KindLevel level;
        auto lever = level.Add<Drag_Obj>(Lever(c.attributes));
        // Puts the object's position on the point where the drag starts, so the distances and
        // angles in the table can all be read from (100, 100).
        lever->SetPos(Vector3(100, 100, 0));
        level.Drag(TVector2<float>(100, 100), c.to);
        EXPECT_FLOAT_EQ(lever->Progress(), c.progress) << c.attributes << " to " << c.to.x << "," << c.to.y;
        EXPECT_FALSE(std::isnan(lever->Progress()));
    }
}

TEST(DragObjTest, ProgressPicksTheStateAndAFreeObjectFollowsTheMouse)
{
    KindLevel level;
    // A range of "0 0" stands for the whole list, here four states from index 0.
    auto lever = level.Add<Drag_Obj>(Lever(R"(state_control="true" state_range="0 0")"));
    EXPECT_EQ(lever->StateRange(), Fendle::TPoint<int32_t>(0, 4));
    lever->SetProgress(0.3f);
    // 0.3 * 4 = 1.2, rounded down to state 1.
    EXPECT_EQ(lever->StateIndex(), 1);
    lever->SetProgress(1.0f);
    // 1.0 * 4 = 4 would be one past the last state, so the index is held at 3.
    EXPECT_EQ(lever->StateIndex(), 3);
    lever->SetProgress(1.5f);
    lever->SetProgress(std::nanf(""));
    EXPECT_FLOAT_EQ(lever->Progress(), 1.0f) << "out of range and no number are ignored";

    auto knob = level.Add<Drag_Obj>(R"(<GameObject name="knob" state_control="true" state_range="3 -2">
        <State name="a"/><State name="b"/></GameObject>)");
    knob->SetProgress(0.9f);
    EXPECT_EQ(knob->StateIndex(), 0) << "a negative state range picks no state";

    // Without state_control the drag moves the object itself and its progress stays at 0.
    auto lid = level.Add<Drag_Obj>(R"(<GameObject name="lid">
        <Collision><CollisionRect center="300 300" wh="40 40"/></Collision></GameObject>)");
    lid->SetPos(Vector3(300, 300, 0));
    level.Drag(TVector2<float>(300, 300), TVector2<float>(340, 330), 4);
    EXPECT_EQ(lid->GetPos().x, 340.0f);
    EXPECT_EQ(lid->GetPos().y, 330.0f);
    EXPECT_FLOAT_EQ(lid->Progress(), 0.0f);
}

// First a drag that goes round more than once, then a save whose progress must beat the
// start_progress of the object it is restored into.
TEST(DragObjTest, TurningAroundTheLastPointWrapsAndTheSavedProgressWins)
{
    KindLevel level;
    auto wheel = level.Add<Drag_Obj>(Lever(R"(state_control="true" drag_type="radius_drag_from_last_point" start_progress="0.5")"));
    wheel->SetPos(Vector3(100, 100, 0));
    // One and a half turns clockwise from straight above, in eighth turns.
    level.MoveTo(100, 50);
    // The press, moves and release go straight to the manager because the path has to curve around
    // the centre.
    level.manager->MouseDown(TVector2<float>(100, 50), 0);
    TVector2<float> at(100, 50);
    for (int i = 1; i <= 12; ++i) {
        // 0.785398 is a quarter of pi, an eighth of a turn in radians.
        const float t = float(i) * 0.785398f;
        // With y growing downwards, sine for x and minus cosine for y run clockwise from the top:
        // step 2 gives about (150, 100), and step 12 ends near (100, 150), straight below.
        const TVector2<float> next(100 + 50 * std::sin(t), 100 - 50 * std::cos(t));
        // The second argument is the movement since the last point, so `at` must be brought up to
        // date after every step.
        level.manager->MouseMove(next, TVector2<float>(next.x - at.x, next.y - at.y));
        at = next;
    }
    level.manager->MouseUp(at, 0);
    // The whole turn drops out and the half turn remains. The tolerance allows for rounding over
    // twelve steps.
    EXPECT_NEAR(wheel->Progress(), 0.5f, 1e-4f);

    ObjectState saved;
    // Differs from both start values, 0.5 and 0.25, so the check below can tell where the progress
    // came from.
    wheel->SetProgress(0.75f);
    wheel->SaveState(saved);
    KindLevel other;
    auto restored = other.Add<Drag_Obj>(Lever(R"(state_control="true" start_progress="0.25")"));
    restored->RestoreState(saved);
    // Runs after the restore, so this also checks that creating the visuals does not put
    // start_progress back.
    restored->CreateVisuals();
    EXPECT_FLOAT_EQ(restored->Progress(), 0.75f);
    // 0.75 * 4 = 3, the last state.
    EXPECT_EQ(restored->StateIndex(), 3);
}

} // namespace

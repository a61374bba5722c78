// Key objects with their circle menu, and the developer object panel.
#include "KindsTestSupport.h"

#include "GameObjects/Apply_Obj.h"
#include "GameObjects/DevelopObjectControl.h"
#include "GameObjects/Key_Obj.h"
#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using objtest::KindLevel;
using objtest::Recorder;

// A lighthouse door at (500, 400) wanting a key and an oil can; the items lie elsewhere.
const char* const kDoor = R"(<GameObject name="door" tooltip="door">
    <Collision><CollisionRect center="500 400" wh="60 60"/></Collision>
    <MouseUp><TaskList id="door clicked"/></MouseUp>
    <Objects>
        <Object name="key" tooltip="the key"><TaskList id="key turns"/></Object>
        <Object name="oil"><TaskList id="oil poured"/></Object>
    </Objects>
    <Done><TaskList id="door opens"/></Done>
</GameObject>)";

// Builds an item with a 30x30 shape centred at (x, 100). At x 100 and 200 the key and the oil can
// neither overlap each other nor the door, so a click picks exactly one of them.
std::string Item(const char* name, int x)
{
    return std::string("<GameObject name=\"") + name + "\"><Collision><CollisionRect center=\"" + std::to_string(x) +
           R"( 100" wh="30 30"/></Collision></GameObject>)";
}

// Puts the door and its two items into a level. The item names match the Object entries of kDoor,
// which is what makes them wanted; the menu circles keep the order of those entries, key 0 and oil
// 1.
struct Door {
    // No menu pictures in the tests: the hit radii come from the application properties.
    explicit Door(KindLevel& level, float ring = 60, float small = 20)
    {
        {
            // The properties must be set before Add reads the door. props is gone after this
            // block, while the door still reports the radius later.
            tesk::AppProps props;
            props["Key_ObjBigCircleRadius"] = ring;
            props["Key_ObjSmallCircleRadius"] = small;
            door = level.Add<Key_Obj>(kDoor);
        }
        door->SetPos(Vector3(500, 400, 0));
        key = level.Add<Apply_Obj>(Item("key", 100));
        oil = level.Add<Apply_Obj>(Item("oil", 200));
    }
    // Frames until the menu alpha stops moving (at most half a minute).
    void Open(KindLevel& level)
    {
        // Stops at the first frame that leaves the alpha unchanged, so it serves for fading in and
        // for fading out. Call it only once the fade has been set off, since a menu at rest ends
        // the loop after one tick.
        for (int i = 0; i < 600; ++i) {
            const float before = door->MenuAlpha();
            level.Tick(0.05f);
            if (door->MenuAlpha() == before)
                return;
        }
    }
    boost::intrusive_ptr<Key_Obj> door;
    boost::intrusive_ptr<Apply_Obj> key;
    boost::intrusive_ptr<Apply_Obj> oil;
};

TEST(KeyObjTest, TheOpenMenuFansItsCirclesOutFromStraightUp)
{
    KindLevel level;
    Door d(level);
    EXPECT_EQ(d.door->BigRadius(), 60.0f);
    level.Click(500, 400);
    EXPECT_TRUE(d.door->IsOpen());
    d.Open(level);
    ASSERT_EQ(d.door->MenuAlpha(), 255.0f);
    const TVector2<float> c0 = d.door->CircleCentre(0);
    const TVector2<float> c1 = d.door->CircleCentre(1);
    EXPECT_NEAR(std::hypot(c0.x - 500, c0.y - 400), 103.0f, 0.01f);
    // atan2 gets the sideways distance first and the upward one second, with y flipped because
    // screen y grows downwards. That makes 0 straight up and positive angles clockwise; 57.29578
    // turns radians into degrees.
    EXPECT_NEAR(std::atan2(c0.x - 500, 400 - c0.y) * 57.29578f, 30.0f, 0.01f) << "30 degrees clockwise from up";
    EXPECT_NEAR(std::atan2(c1.x - 500, 400 - c1.y) * 57.29578f, 70.68f, 0.05f);
}

TEST(KeyObjTest, CarryingAWantedItemOpensTheMenuAndDroppingItOnTheRingAppliesIt)
{
    KindLevel level;
    Door d(level);
    Recorder recorder;
    level.Click(200, 100);  // the oil can
    ASSERT_EQ(level.holder.GetCarried(), d.oil.get());
    EXPECT_TRUE(d.door->MenuShowing()) << "a wanted item in the hand opens the menu";
    d.Open(level);
    // Throws away what was recorded so far, so the comparison below sees only the effects of the
    // drop.
    recorder.Take();
    // This point is about 22 from the door's centre, well within the ring radius of 60. The ring
    // takes a wanted item without asking for its own small circle.
    level.Click(520, 410);  // on the ring
    EXPECT_TRUE(d.oil->IsFinished());
    EXPECT_TRUE(d.door->Circles()[1]->IsFound());
    EXPECT_FALSE(d.door->Circles()[0]->IsFound());
    EXPECT_EQ(level.holder.GetCarried(), nullptr);
    // The door's own Done tasks are not in the list, because the key is still to be applied.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"oil poured", "changed hall"}));

    level.Click(100, 100);  // the key, onto its own small circle
    const TVector2<float> c0 = d.door->CircleCentre(0);
    level.Click(c0.x, c0.y);
    EXPECT_TRUE(d.key->IsFinished());
    // Applying the last item does not finish the door at once; that happens in its next Update, so
    // the check needs this tick.
    level.Tick(0.02f);
    EXPECT_TRUE(d.door->IsFinished()) << "the last listed item done: the key object finishes next frame";
    d.Open(level);
    EXPECT_EQ(d.door->MenuAlpha(), 0.0f) << "its menu fades out";
}

TEST(KeyObjTest, AnItemOnTheWrongCircleOutsideTheRingIsRefused)
{
    KindLevel level;
    Door d(level, 40, 20);
    level.Click(100, 100);  // the key
    // No click on the door is needed, since the carried key has opened the menu.
    d.Open(level);
    // Circle 1 belongs to the oil can while the hand holds the key. A small circle accepts only
    // its own item, unlike the ring.
    const TVector2<float> oilCircle = d.door->CircleCentre(1);
    level.Click(oilCircle.x, oilCircle.y);
    EXPECT_FALSE(d.key->IsFinished());
    EXPECT_EQ(level.holder.GetCarried(), d.key.get()) << "refused; deselect is false: the key stays in the hand";
}

TEST(KeyObjTest, AHitRadiusOfZeroHitsNothing)
{
    KindLevel level;
    Door d(level, 0, 0);
    // The click opens the door through its collision shape, which does not depend on the radii.
    level.Click(500, 400);
    d.Open(level);
    ASSERT_TRUE(d.door->MenuShowing());
    EXPECT_EQ(d.door->BigRadius(), 0.0f);
    // The same point that opened the door is asked again. With the menu showing, the answer comes
    // from the ring and the circles, and a radius of 0 leaves neither anything to hit.
    SelectionState state;
    state.mouseX = 500;
    state.mouseY = 400;
    EXPECT_FALSE(d.door->IsHit(state)) << "no picture gave a radius: neither ring nor circles are hit";
}

TEST(KeyObjTest, SmallCircleTooltipsFollowTheDifficultyAndTheOpenFlagIsSaved)
{
    KindLevel level;
    Door d(level);
    level.Click(500, 400);
    d.Open(level);
    const TVector2<float> c0 = d.door->CircleCentre(0);
    nstd::string text;
    d.door->GetTooltip(text, c0);
    EXPECT_EQ(std::string(text.c_str()), "the key");
    // A leftover text makes sure that GetTooltip really replaces the string, as an untouched one
    // would fail the comparison.
    text = "stale";
    d.door->GetTooltip(text, TVector2<float>(0, 0));
    EXPECT_EQ(text, d.door->Visibility().tooltip) << "elsewhere the object's own tooltip";

    ObjectState saved;
    d.door->SaveState(saved);
    EXPECT_TRUE(saved.KeyIsOpened);
    // This door has not been clicked, so it can only be open because of the restored state.
    KindLevel other;
    Door restored(other);
    restored.door->RestoreState(saved);
    EXPECT_TRUE(restored.door->IsOpen());
}

TEST(DevelopObjectControlTest, ThePanelSitsBesideTheMouseAndForcesStatesAndDone)
{
    KindLevel level;
    // Three states and a Done block give the panel four slots, in the order off, dim, on, Done.
    auto lamp = level.Add<GameObject>(R"(<GameObject name="lamp">
        <Collision><CollisionRect center="50 50" wh="10 10"/></Collision>
        <State name="off"><TaskList id="off"/></State><State name="dim"><TaskList id="dim"/></State>
        <State name="on"><TaskList id="on"/></State><Done><TaskList id="done"/></Done>
    </GameObject>)");
    boost::intrusive_ptr<DevelopObjectControl> panel(new DevelopObjectControl(*lamp, 1000, 740));
    ASSERT_EQ(panel->Slots().size(), 4u);
    const slot& first = *panel->Slots().front();
    EXPECT_LT(first.mX, 1000) << "no room to the right: left of the mouse";
    EXPECT_LT(first.mY, 740) << "no room below: above the mouse";
    EXPECT_EQ(std::string(panel->Slots().back()->Caption().c_str()), "Done");

    Recorder recorder;
    // Forcing a state runs its tasks on each click, even when the lamp is already in it. Done runs
    // once: the second click on its slot records nothing more.
    panel->OnSlotClicked(panel->Slots()[1].get());
    panel->OnSlotClicked(panel->Slots()[1].get());
    panel->OnSlotClicked(panel->Slots()[3].get());
    panel->OnSlotClicked(panel->Slots()[3].get());
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"dim", "dim", "done", "changed hall"}));
    EXPECT_TRUE(panel->Slots()[3]->IsActive());
    EXPECT_FALSE(panel->Slots()[1]->IsActive());

    int dismissed = 0;
    // The callback only counts. The press at (5, 5) lies far from the panel, which sits near
    // (1000, 740), and such a press asks for dismissal.
    panel->SetDismiss([&dismissed](DevelopObjectControl&) { ++dismissed; });
    panel->MouseDown(5, 5, 0, 1);
    EXPECT_EQ(dismissed, 1);
}

} // namespace

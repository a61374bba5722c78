// The hint pointer on the virtual frame step: the hint object at a simple target, the flight
// from an item in the belt to its target, flights along a row, delayed points, and the tip timer.
#include "Hints/Hint.h"
#include "Events/GameEventRecords.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/particle_system_definition.h"
#include "tesk/core/Generator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a hint pointer by hand, frame by frame, and checks its state, the scene group it fills
// and how many frames each phase lasts. The fixture writes a small hint object file, mounts it and
// gives the pointer four particle definitions. A test then builds a target, calls Show and steps
// Update until the state changes; a flight is followed from appearing through flying to idle. The
// tip timer is tested without the fixture, since only its count of time matters there.
constexpr float kFrame = 0.02f;
// A frame time that sums exactly in binary, for phases that end on a frame boundary.
constexpr float kExactFrame = 1.0f / 64.0f;

// The belt answers a keep-shown request with the time it needs to bring the item into view.
class Belt : public Ovek::Subscriber<GameEvent_BeltPack> {
public:
    // Subscribing happens on construction, so a test has to create its Belt before calling Show,
    // or the request goes unheard.
    Belt() { Ovek::Generator<GameEvent_BeltPack>::Instance().Subscribe(this, 0); }
    void OnEvent(GameEvent_BeltPack& event) override
    {
        asked.push_back(std::to_string(event.do_) + " " + event.id.str());
        // The answer travels back inside the event, which comes by reference, so the sender can
        // read the delay after the call.
        event.delay = answerDelay;
    }
    std::vector<std::string> asked;
    float answerDelay = 0.0f;
};

class HintPointerTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        vfstest::WriteFile(Dirs() / "objs/Hint/Hint.obj.xml",
                           "<SceneGraph><Resources/><Text name=\"Mark\" text=\"*\"/></SceneGraph>");
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        resources = std::make_unique<Fendle::ResourceManager>();
        hint = new Hint;
        hint->SetDefinitions(&track, &simple, &key, &jump);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the pointer is released while the resource manager and the
        // mounted files still exist.
        hint = nullptr;
        resources.reset();
        VfsTest::TearDown();
    }
    // Frames until the pointer is idle again; at most limit.
    int FramesUntilIdle(int limit = 1000)
    {
        // Counts the frame that brings the idle state, so a 0.8 s phase gives 52: 51 frames make
        // 0.796875 s and 52 make 0.8125 s. A result of -1 can match no expected count.
        for (int frames = 1; frames <= limit; ++frames) {
            hint->Update(kExactFrame);
            if (hint->GetState() == Hint::kIdle)
                return frames;
        }
        return -1;
    }

    std::unique_ptr<Fendle::ResourceManager> resources;
    Ovek::particle_system_definition track, simple, key, jump;
    boost::intrusive_ptr<Hint> hint;
};

HintPointPtr Target(int32_t kind, float x, float y)
{
    HintPointPtr point(new HintPoint);
    point->name = "shore.lamp";
    point->kind = kind;
    // The first two numbers are the spot itself: a target at x 300 puts the hint object at x 300,
    // with no half width added.
    point->rect = Fendle::TRect<float>(x, y, 40, 40);
    return point;
}

TEST_F(HintPointerTest, ASimpleTargetShowsTheHintObjectThereForItsShowTime)
{
    hint->Show(Target(HintPoint::kNamed, 300, 200), false);
    ASSERT_TRUE(hint->IsNewHint());
    // Fatal on purpose, because the next statement takes the first child without looking.
    ASSERT_EQ(hint->Group().children().size(), 1u) << "the hint object only, no particle";
    auto* placed = dynamic_cast<Ovek::SGxPosition*>(hint->Group().children()[0].get());
    ASSERT_NE(placed, nullptr);
    EXPECT_FLOAT_EQ(placed->position().x, 300.0f);
    EXPECT_FLOAT_EQ(placed->position().z, -1000.0f);
    EXPECT_EQ(hint->GetState(), Hint::kArrived);
    EXPECT_EQ(FramesUntilIdle(), 52) << "0.8 s: the 52nd frame of 1/64 s passes it";
    EXPECT_TRUE(hint->Group().children().empty());
}

TEST_F(HintPointerTest, AnItemInTheBeltFliesToItsTarget)
{
    Belt belt;
    // Falls between two frames: four frames of 0.02 s make 0.08 s, still waiting, and the fifth
    // makes 0.10 s, so the pointer has begun to appear.
    belt.answerDelay = 0.09f;
    boost::intrusive_ptr<TwoHintPoints> door(new TwoHintPoints);
    door->name = "shore.door";
    door->rect = Fendle::TRect<float>(400, 200, 40, 40);
    HintPointPtr item = Target(HintPoint::kItem, 100, 100);
    item->name = "BeltPack.key";
    door->linked = item;
    hint->Show(door, false);
    // The belt is asked by the bare item name: "BeltPack.key" arrives as "key".
    EXPECT_EQ(belt.asked, (std::vector<std::string>{"0 key"}));
    EXPECT_EQ(hint->GetState(), Hint::kIdle) << "waits for the belt";
    for (int i = 0; i < 5; ++i)
        hint->Update(kFrame);
    EXPECT_EQ(hint->GetState(), Hint::kAppearing);
    while (hint->GetState() == Hint::kAppearing)
        hint->Update(kExactFrame);
    ASSERT_EQ(hint->GetState(), Hint::kFlying);
    ASSERT_NE(hint->Track(), nullptr);
    // Slope 3: 6.01 pixels a frame along x, about 2.003 along y; 49 frames to arrive.
    int frames = 0;
    // The cap turns a flight that never arrives into a failed count instead of an endless loop.
    while (hint->GetState() == Hint::kFlying && frames < 100) {
        hint->Update(kFrame);
        ++frames;
    }
    // From x 100, 49 steps of 6.01 reach 394.49. The 5.51 left is less than one step, which ends
    // the flight; after 48 steps 11.52 were still left.
    EXPECT_EQ(frames, 49);
    EXPECT_NEAR(hint->Track()->position().x, 394.49f, 0.01f) << "about 5.5 pixels short";
    EXPECT_NEAR(hint->Track()->position().y, 198.16f, 0.01f);
    EXPECT_TRUE(hint->Track()->emission_stopped());
    EXPECT_NE(hint->KeySpark(), nullptr);
    // The show time counts from the arrival, so it is the same 52 frames as for a simple target.
    EXPECT_EQ(FramesUntilIdle(), 52);
}

TEST_F(HintPointerTest, AFlightAlongARowEndsWithinOneStep)
{
    boost::intrusive_ptr<TwoHintPoints> door(new TwoHintPoints);
    door->name = "shore.door";
    door->rect = Fendle::TRect<float>(400, 200, 40, 40);
    // Start and target share y 200, so the x distance over the y distance, 3 in the test above,
    // would here be 300 over 0. The item is not named as a belt item, and the pointer starts to
    // appear with no belt to answer.
    door->linked = Target(HintPoint::kItem, 100, 200);
    hint->Show(door, false);
    while (hint->GetState() == Hint::kAppearing)
        hint->Update(kExactFrame);
    ASSERT_EQ(hint->GetState(), Hint::kFlying);
    while (hint->GetState() == Hint::kFlying)
        hint->Update(kFrame);
    EXPECT_FLOAT_EQ(hint->Track()->position().y, 200.0f) << "y never moves";
    EXPECT_LT(400.0f - hint->Track()->position().x, 6.01f);
}

TEST_F(HintPointerTest, ADelayedPointShowsLaterEvenAfterAReset)
{
    HintPointPtr point = Target(HintPoint::kNamed, 300, 200);
    point->delay = 0.7f;
    hint->Show(point, false);
    EXPECT_EQ(hint->Pending(), point.get());
    EXPECT_TRUE(hint->Group().children().empty());
    for (int i = 0; i < 20; ++i)
        hint->Update(kFrame);
    // Reset comes 0.4 s into the delay and must keep both the point and the time already counted.
    // Had the count restarted, the 16 frames that follow would make only 0.32 s and the point
    // would still be pending.
    hint->Reset();
    for (int i = 0; i < 15; ++i)
        hint->Update(kFrame);
    EXPECT_EQ(hint->Pending(), point.get()) << "0.7 s have not passed";
    hint->Update(kFrame);
    EXPECT_EQ(hint->Pending(), nullptr);
    EXPECT_EQ(hint->GetState(), Hint::kArrived);
}

TEST(DorrinTest, TipsComeAfterTheFirstDelayThenEveryPeriod)
{
    boost::intrusive_ptr<Dorrin> tips(new Dorrin);
    EXPECT_FALSE(tips->IsNewHint()) << "the tip pointer shows particles";
    // A tip is due once the counted time exceeds the wait, and the count then starts from zero. 64
    // frames make exactly 1 s, so the first comes at 65; 32 more make exactly 0.5 s, so the next
    // comes 33 frames later, at 98.
    tips->SetTipTimes(1.0f, 0.5f);
    int due = 0, firstAt = -1;
    for (int frame = 1; frame <= 100; ++frame) {
        if (tips->TipDue(kExactFrame)) {
            if (firstAt < 0)
                firstAt = frame;
            ++due;
        }
    }
    EXPECT_EQ(firstAt, 65) << "more than 1 s";
    EXPECT_EQ(due, 2);  // at frames 65 and 98
}

} // namespace

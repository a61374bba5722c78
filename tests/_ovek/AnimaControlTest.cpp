// Tests of animation controls: clamping, updates with their events, lazy ticking against the
// animation clock, evaluation order in animators and the control's XML.
#include "AnimaTestSupport.h"

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/PlayableActionAnima.h"
#include "tesk/core/ContentErrors.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"

#include <boost/intrusive_ptr.hpp>

#include <sstream>
#include <string>
#include <vector>

using namespace Ovek;
using Control = boost::intrusive_ptr<AnimaControl>;

namespace {

// One row of the clamp table. side is 0 inside the range, negative before it and positive after
// it; for the wrapping modes it counts cycles, so Looped at 3.5 gives time 0.5 and side 3.
struct ClampCase
{
    AnimaClampMode mode;
    float t;
    float time;
    int side;
};

// Range [0, 1] with the same mode on both sides.
TEST(AnimaRange, ClampModesOverATableOfTimes)
{
    // A PingPong cycle is two range lengths, there and back: 1.25 is on the way back at 0.75 and
    // still side 0, while 2.25 is in the next cycle with side 1. A time exactly on a boundary
    // counts as inside, and a mode number outside the enumeration holds the boundary as Const
    // does.
    const ClampCase cases[] = {
        {AnimaClamp_None, -0.5f, -0.5f, -1},   {AnimaClamp_None, 1.5f, 1.5f, 1},
        {AnimaClamp_Const, -0.5f, 0.0f, -1},   {AnimaClamp_Const, 1.5f, 1.0f, 1},
        {AnimaClamp_Once, -0.5f, 0.0f, -1},    {AnimaClamp_Once, 1.5f, 1.0f, 1},
        {AnimaClamp_Looped, 1.25f, 0.25f, 1},  {AnimaClamp_Looped, 3.5f, 0.5f, 3},
        {AnimaClamp_Looped, -0.25f, 0.75f, -1}, {AnimaClamp_PingPong, 1.25f, 0.75f, 0},
        {AnimaClamp_PingPong, 2.25f, 0.25f, 1}, {AnimaClamp_PingPong, -0.25f, 0.25f, -1},
        {AnimaClamp_Const, 1.0f, 1.0f, 0},     {AnimaClamp_Looped, 0.0f, 0.0f, 0},
        {static_cast<AnimaClampMode>(9), 2.0f, 1.0f, 1},
    };
    for (const ClampCase& c : cases) {
        AnimaRange range{0, 1, c.mode, c.mode};
        const AnimaClampResult r = range.clamp(c.t, 0, 1);
        EXPECT_NEAR(r.time, c.time, 1e-6) << "mode " << c.mode << " t " << c.t;
        EXPECT_EQ(r.side, c.side) << "mode " << c.mode << " t " << c.t;
    }
}

// Wrapping over a range of length 0 holds the boundary instead of dividing by zero.
// A clamp mode outside the words is told at its line with the words it may be; the range goes
// on with the mode an unknown name gives (the last), and the words count in any letter case.
TEST(AnimaRange, AClampModeOutsideItsWordsIsToldAtItsLine)
{
    // The hook is a lambda without captures, so it can reach the list only because the list is
    // static. A static list outlives one run of the test, hence the clear.
    static std::vector<std::string> told;
    told.clear();
    tesk::ForgetNamesTold();
    const tesk::ContentErrorHook previous = tesk::SetContentErrorHook([](const char* text) { told.emplace_back(text); });
    std::istringstream in("<Anima>\n  <Clamp>Consq , looped</Clamp>\n  <Range>0 , 2</Range>\n</Anima>\n");
    VFS::LoaderXml ar(in, tesk::vfs::Path("anims/glow.xml"));
    ASSERT_TRUE(ar.enterSection("Anima"));
    AnimaRange range;
    EXPECT_TRUE(range.serialize(ar));
    ar.leaveSection();
    // The earlier hook goes back before the checks on the list, because a failing ASSERT there
    // leaves the test at once.
    tesk::SetContentErrorHook(previous);
    ASSERT_EQ(told.size(), 1u) << told.back();
    EXPECT_NE(told[0].find("anims/glow.xml, line 2: clamp mode \"Consq\" is none of: None, Const, Looped, PingPong, Once"),
              std::string::npos)
        << told[0];
    EXPECT_EQ(range.before, AnimaClamp_Once);
    EXPECT_EQ(range.after, AnimaClamp_Looped);
    EXPECT_FLOAT_EQ(range.end, 2.0f);
}

TEST(AnimaRange, EmptyRangesHoldTheBoundary)
{
    for (AnimaClampMode mode : {AnimaClamp_Looped, AnimaClamp_PingPong}) {
        AnimaRange range{0.5f, 0.5f, mode, mode};
        EXPECT_EQ(range.clamp(0.7f, 0.5f, 0.5f).time, 0.5f);
        EXPECT_EQ(range.clamp(0.7f, 0.5f, 0.5f).side, 1);
        EXPECT_EQ(range.clamp(0.2f, 0.5f, 0.5f).time, 0.5f);
        EXPECT_EQ(range.clamp(0.2f, 0.5f, 0.5f).side, -1);
    }
    // 1e30 divided by a length of 1e-30 is 1e60, more than a float can hold, and no int can count
    // that many cycles. The side must still come out positive.
    AnimaRange tiny{0, 1e-30f, AnimaClamp_Looped, AnimaClamp_Looped};
    EXPECT_GE(tiny.clamp(1e30f, 0, 1e-30f).side, 1);
}

// One update step and its outcome. time is the running time and shown the clamped one, which
// differ for PingPong. In events, 2 comes from stopping and 4 from running past the range, or for
// PingPong past its full cycle.
struct UpdateCase
{
    const char* what;
    AnimaClampMode before, after;
    float rate, startTime, step;
    float time, shown;
    bool playing;
    std::vector<int> events;
};

TEST(AnimaControl, UpdateClampsAndRaisesEventsInOrder)
{
    // Const stops on the boundary it passed, while Once stops and jumps to the opposite end: 0.95
    // + 0.1 ends at 0, and backwards 0.05 - 0.1 ends at 1. Reaching the end exactly neither stops
    // nor raises. PingPong keeps its time over a cycle of 2, so 1.2 is shown as 0.8 and 2.1 wraps
    // to 0.1.
    const UpdateCase cases[] = {
        {"looped end", AnimaClamp_Const, AnimaClamp_Looped, 1, 0.95f, 0.1f, 0.05f, 0.05f, true, {4}},
        {"const end", AnimaClamp_Const, AnimaClamp_Const, 1, 0.95f, 0.1f, 1, 1, false, {2, 4}},
        {"once end", AnimaClamp_Const, AnimaClamp_Once, 1, 0.95f, 0.1f, 0, 0, false, {2, 4}},
        {"none end", AnimaClamp_Const, AnimaClamp_None, 1, 0.95f, 0.1f, 1.05f, 1.05f, true, {4}},
        {"once start backwards", AnimaClamp_Once, AnimaClamp_Const, -1, 0.05f, 0.1f, 1, 1, false, {2, 4}},
        {"exactly at end", AnimaClamp_Const, AnimaClamp_Const, 1, 0.9f, 0.1f, 1, 1, true, {}},
        {"pingpong turns", AnimaClamp_Const, AnimaClamp_PingPong, 1, 0.9f, 0.3f, 1.2f, 0.8f, true, {}},
        {"pingpong cycle", AnimaClamp_Const, AnimaClamp_PingPong, 1, 1.9f, 0.2f, 0.1f, 0.1f, true, {4}},
    };
    for (const UpdateCase& c : cases) {
        Control control(new AnimaControl(0, 1, c.before, c.after));
        control->setRate(c.rate);
        control->setTime(c.startTime, false);
        control->play();
        // The log starts after play, so the play event, kind 1, is in none of the expected lists.
        EventLog log(*control);
        control->update(c.step);
        EXPECT_NEAR(control->time(), c.time, 1e-5) << c.what;
        EXPECT_NEAR(control->shownTime(), c.shown, 1e-5) << c.what;
        EXPECT_EQ(control->isPlaying(), c.playing) << c.what;
        EXPECT_EQ(log.kinds, c.events) << c.what;
    }
}

// Mode None lets the time run on, so 1.05 and 1.15 each raise a 4. play and stop raise only on a
// change of state, so the second call of each adds nothing.
TEST(AnimaControl, NoneKeepsRaisingWhileOutsideAndPlayStopRaiseOnce)
{
    Control control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_None));
    EventLog log(*control);
    control->play();
    control->play();
    control->setTime(0.95f, false);
    control->update(0.1f);
    control->update(0.1f);
    EXPECT_NEAR(control->shownTime(), 1.15f, 1e-5);
    control->stop();
    control->stop();
    EXPECT_EQ(log.kinds, (std::vector<int>{1, 4, 4, 2}));
}

using AnimaTiming = VirtualAnimaClock;

// The first animator to evaluate after the clock moves advances the control; the second finds that
// clock value already handled and only reads, so the time is 0.02 and not 0.04.
TEST_F(AnimaTiming, SharedControlAdvancesOncePerClockValue)
{
    Control control(new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const));
    // Plain pointers are enough here: the control's list takes the reference in setControl, and
    // the animators hold none.
    auto* a = new TimeAnima;
    auto* b = new TimeAnima;
    a->setControl(control.get());
    b->setControl(control.get());
    AnimatorOf<float> first, second;
    first.attach(a);
    second.attach(b);
    control->play();

    float value = -1;
    // Same clock millisecond as play: nothing moves, but the values are written.
    EXPECT_TRUE(first.evaluate(0.02f, &value));
    EXPECT_EQ(value, 0);
    NextFrame();
    EXPECT_TRUE(first.evaluate(0.02f, &value));
    EXPECT_TRUE(second.evaluate(0.02f, &value));
    EXPECT_NEAR(control->time(), 0.02f, 1e-6);
    EXPECT_NEAR(value, 0.02f, 1e-6);
}

// In absolute mode the clock, not the argument of tick, gives the length of the step. tick(0)
// leaves the time at 0 but still takes the clock stamp, so those 50 ms are gone; the next tick
// counts the 30 ms since then, giving 0.03 and neither 0.02 nor 0.08.
TEST_F(AnimaTiming, AbsoluteTimeFollowsTheClockAndFrameZeroLosesTime)
{
    Control control(new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const));
    control->setAbsoluteTime(true);
    control->play();
    NextFrame(50);
    control->tick(0);
    EXPECT_EQ(control->time(), 0);
    EXPECT_EQ(control->clockStamp(), Ovek::AnimaClock());
    NextFrame(30);
    control->tick(0.02f);
    EXPECT_NEAR(control->time(), 0.03f, 1e-6);
}

// The step from 0.99 to 1.01 passes the end, so the control stops at 1 during the first
// evaluation. One more evaluation still writes that value; after it, evaluate returns false and
// leaves the caller's variable alone, which the -1 set beforehand shows.
TEST_F(AnimaTiming, StoppedControlGivesOneLastValueThenRests)
{
    Control control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    auto* anima = new TimeAnima;
    anima->setControl(control.get());
    AnimatorOf<float> animator;
    animator.attach(anima);
    control->setTime(0.99f, false);
    control->play();
    float value = -1;
    NextFrame();
    EXPECT_TRUE(animator.evaluate(0.02f, &value));
    EXPECT_FALSE(control->isPlaying());
    EXPECT_EQ(value, 1);
    NextFrame();
    value = -1;
    EXPECT_TRUE(animator.evaluate(0.02f, &value));
    EXPECT_EQ(value, 1);
    NextFrame();
    value = -1;
    EXPECT_FALSE(animator.evaluate(0.02f, &value));
    EXPECT_EQ(value, -1);

    // setTime with refresh makes the resting animation write the new time once.
    control->setTime(0.25f, true);
    EXPECT_TRUE(animator.evaluate(0.02f, &value));
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(animator.evaluate(0.02f, &value));
}

// The animation later in the animator's order gives the value, first 200 + 0.02. After the refresh
// the other one wins with 100 + 0.04, which shows that its control also advanced in the frame
// where its value was covered.
TEST_F(AnimaTiming, LaterActiveAnimationWinsAndRefreshMovesOneToTheEnd)
{
    Control c1(new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const));
    Control c2(new AnimaControl(0, 10, AnimaClamp_Const, AnimaClamp_Const));
    auto* early = new TimeAnima(100);
    auto* late = new TimeAnima(200);
    early->setControl(c1.get());
    late->setControl(c2.get());
    AnimatorOf<float> animator;
    animator.attach(early);
    animator.attach(late);
    c1->play();
    c2->play();
    float value = 0;
    NextFrame();
    EXPECT_TRUE(animator.evaluate(0.02f, &value));
    EXPECT_NEAR(value, 200.02f, 1e-4);
    c1->refresh();
    NextFrame();
    EXPECT_TRUE(animator.evaluate(0.02f, &value));
    EXPECT_NEAR(value, 100.04f, 1e-4);
}

// The value is worked out from the control's state at each call: Stop without a control, Play
// while it runs, and AtStart when it plays at time 0 with a rate of 0.
TEST(PlayableActionAnima, FollowsItsControl)
{
    Control control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Once));
    boost::intrusive_ptr<PlayableActionAnima> anima(new PlayableActionAnima);
    PlayableActionId id = PlayableAction_Play;
    anima->getValue(&id);
    EXPECT_EQ(id, PlayableAction_Stop);
    anima->setControl(control.get());
    control->play();
    anima->getValue(&id);
    EXPECT_EQ(id, PlayableAction_Play);
    control->setRate(0);
    anima->getValue(&id);
    EXPECT_EQ(id, PlayableAction_AtStart);
    control->setRate(1);
    control->update(0.5f);
    control->stop();
    anima->getValue(&id);
    EXPECT_EQ(id, PlayableAction_Stop);
    control->play();
    // 0.5 + 0.6 passes the end at 1, and Once stops and puts the time back to 0. Stopped at the
    // start reads as AtStart, whereas stopped at 0.5 read as Stop.
    control->update(0.6f);
    anima->getValue(&id);
    EXPECT_EQ(id, PlayableAction_AtStart);
}

// Reports its own destruction through the caller's flag, which is kept by reference and so has to
// outlive the animation.
struct Destroyed : TimeAnima
{
    explicit Destroyed(bool& flag) : mFlag(flag) {}
    ~Destroyed() override { mFlag = true; }
    bool& mFlag;
};

// The control's list holds the only reference: leaving the control, or the control going,
// destroys an animation nobody else holds, and its animator forgets it.
TEST(AbstractAnima, ControlListHoldsTheReference)
{
    bool gone = false;
    Control control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    AnimatorOf<float> animator;
    auto* anima = new Destroyed(gone);
    // setControl returns the control the animation had before, so none here. Setting the same
    // control again below must not drop the only reference on the way.
    EXPECT_EQ(anima->setControl(control.get()), nullptr);
    animator.attach(anima);
    EXPECT_EQ(anima->RefCount(), 1);
    EXPECT_EQ(anima->setControl(control.get()), control.get());
    control.reset();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(animator.hasAnimations());

    gone = false;
    // With a second reference held here, leaving the control drops only the list's one, and the
    // object stays.
    boost::intrusive_ptr<Destroyed> held(new Destroyed(gone));
    Control other(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    held->setControl(other.get());
    held->setControl(nullptr);
    EXPECT_FALSE(gone);
    EXPECT_EQ(held->RefCount(), 1);
}

struct XmlCase
{
    const char* xml;
    float rate, time;
    bool absTime;
    AnimaRange range;
};

TEST(AnimaControl, ReadsItsElement)
{
    // AbsTime counts by being there, even empty. Without attributes the rate is 1 and the time 0.
    // The children a and b show that clamp and range are found by their place, not by their names.
    const XmlCase cases[] = {
        {"<C PlayRate='2' Time='0.5' AbsTime=''><Clamp>Looped , Const</Clamp><Range>1 , 3</Range></C>",
         2, 0.5f, true, {1, 3, AnimaClamp_Looped, AnimaClamp_Const}},
        {"<C><a>Looped,PingPong</a><b>0,2</b></C>", 1, 0, false,
         {0, 2, AnimaClamp_Looped, AnimaClamp_PingPong}},
        {"<C><Clamp>Bounce , const</Clamp><Range>0 , 1</Range></C>", 1, 0, false,
         {0, 1, AnimaClamp_Once, AnimaClamp_Const}},
    };
    for (const XmlCase& c : cases) {
        std::istringstream stream(c.xml);
        VFS::LoaderXml ar(stream, tesk::vfs::Path("scene\\anim.xml"));
        VFS::SectionScope scope(ar, "C");
        // The range and modes given here appear in no row, so a value that was not read would show
        // up.
        AnimaControl control(7, 8, AnimaClamp_None, AnimaClamp_None);
        EXPECT_TRUE(control.serialize(ar)) << c.xml;
        EXPECT_EQ(control.rate(), c.rate) << c.xml;
        EXPECT_EQ(control.time(), c.time) << c.xml;
        // Reading sets the time but not the shown time, which stays at the start given to the
        // constructor.
        EXPECT_EQ(control.shownTime(), 7) << c.xml;
        EXPECT_EQ(control.absoluteTime(), c.absTime) << c.xml;
        EXPECT_EQ(control.range().start, c.range.start) << c.xml;
        EXPECT_EQ(control.range().end, c.range.end) << c.xml;
        EXPECT_EQ(control.range().before, c.range.before) << c.xml;
        EXPECT_EQ(control.range().after, c.range.after) << c.xml;
    }
}

} // namespace

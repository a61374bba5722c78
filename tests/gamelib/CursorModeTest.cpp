// Tests of the cursor motion path: reading its element, the path offsets at given moments,
// the clock's repetitions and paths whose inputs are degenerate.
#include <gtest/gtest.h>

#include "gamelib/CursorMode.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Random.h"
#include "tesk/core/VfsLoaderXml.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using gamelib::CursorMode;
using gamelib::CursorModePtr;
using Point = Fendle::TPoint<int>;

// Parses the XML from memory and loads the first element it finds into a new mode. If there is no
// element to enter, Load is not called and the mode comes back as it was constructed. The path
// only gives the loader a file to name; the fallback name comes from defaultName.
CursorModePtr Loaded(const char* xml, const char* defaultName = "cove")
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("cove\\gameobjects.xml"));
    CursorModePtr mode(new CursorMode());
    if (ar.enterNextSection())
        mode->Load(ar, defaultName);
    return mode;
}

// The offset the path has after running for the given seconds (from a fresh clock).
Point OffsetAfter(CursorMode& mode, float seconds)
{
    mode.OnGameUpdate(seconds);
    Point point(0, 0);
    // StepPath changes the point only by the difference from the previous offset, so the result is
    // read from GetLastOffset and the point is thrown away. The seconds add to whatever the clock
    // already holds, so a second call on the same mode goes on from there.
    mode.StepPath(point);
    return mode.GetLastOffset();
}

// Covers what Load takes from the element and what it puts in place of attributes that are absent,
// empty or unknown.
TEST(CursorModeTest, ReadsItsElement)
{
    CursorModePtr mode = Loaded(R"(<CursorMode shape="bezier" rand_offset="3 4" axes="20 30" time="2.5"
        enable="true" rect="512 384 200 100">
        <BezierCurve P0="1 2" P3="7 8"/><Other/><BezierCurve P1="5 6"/></CursorMode>)");
    EXPECT_EQ(mode->GetName(), "cove") << "no name: the level's";
    EXPECT_EQ(mode->GetShape(), CursorMode::kBezier);
    EXPECT_FLOAT_EQ(mode->GetPeriod(), 2.5f);
    EXPECT_TRUE(mode->IsEnabled());
    // The first two numbers are the centre, the last two the size: 512 - 200/2 = 412 and 384 -
    // 100/2 = 334 give the corner.
    EXPECT_EQ(mode->GetRect(), Fendle::TRect<int>(412, 334, 200, 100)) << "the file gives the centre";
    // The Other element between the two curves is passed over and does not end the reading of
    // curves.
    ASSERT_EQ(mode->Curves().size(), 2u);
    EXPECT_EQ(mode->Curves()[0].p0.x, 1.0f);
    EXPECT_EQ(mode->Curves()[0].p3.y, 8.0f);
    EXPECT_EQ(mode->Curves()[0].p1.x, 0.0f) << "an absent point is (0, 0)";
    EXPECT_EQ(mode->Curves()[1].p1.y, 6.0f);

    CursorModePtr plain = Loaded(R"(<CursorMode name="" shape="circle"/>)");
    EXPECT_EQ(plain->GetName(), "cove") << "an empty name: the level's";
    EXPECT_EQ(plain->GetShape(), CursorMode::kEllipse) << "an unknown shape keeps the ellipse";
    EXPECT_FALSE(plain->IsEnabled());
    // Without a rect attribute the area is 1024 by 768 from the origin, with no shift by a centre.
    EXPECT_EQ(plain->GetRect(), Fendle::TRect<int>(0, 0, 1024, 768));
    EXPECT_EQ(Loaded(R"(<CursorMode name="gulls" shape="eight"/>)")->GetName(), "gulls");

    plain->SetShape("eight");
    // An unknown name leaves the current shape, here the eight, and does not fall back to the
    // ellipse. The eight is set first so that the two outcomes can be told apart.
    plain->SetShape("spiral");
    EXPECT_EQ(plain->GetShape(), CursorMode::kEight);
}

// Each case gets a mode of its own, so its seconds count from a clock at zero. What counts is the
// share of the period that has passed: 0.5 of 2 seconds is a quarter turn.
TEST(CursorModeTest, PathsSampledAtGivenMomentsFollowTheirCurves)
{
    // The ellipse takes its axes as radii: at 3 of 4 seconds, axes 30 20 give (0, -20). The eight
    // takes them as full widths, so 40 20 starts at (20, 0). The Bezier points follow the cubic
    // weights: at the middle 1/8, 3/8, 3/8, 1/8 give x = (3*40 + 40)/8 = 20 and y = (3*40 +
    // 3*40)/8 = 30; at a quarter, x = 64 * 0.15625 = 10 and y = 64 * 0.5625 = 36.
    struct Case {
        const char* what;
        const char* xml;
        float seconds;
        Point offset;
    } cases[] = {
        {"ellipse start", R"(<CursorMode time="2" enable="1"/>)", 0.0f, {10, 0}},
        {"ellipse quarter", R"(<CursorMode time="2" enable="1"/>)", 0.5f, {0, 10}},
        {"ellipse half", R"(<CursorMode time="2" enable="1"/>)", 1.0f, {-10, 0}},
        {"ellipse axes", R"(<CursorMode time="4" axes="30 20" enable="1"/>)", 3.0f, {0, -20}},
        {"eight start", R"(<CursorMode shape="eight" time="2" axes="40 20" enable="1"/>)", 0.0f, {20, 0}},
        {"eight quarter", R"(<CursorMode shape="eight" time="2" axes="40 20" enable="1"/>)", 0.5f, {0, 10}},
        {"eight half", R"(<CursorMode shape="eight" time="2" axes="40 20" enable="1"/>)", 1.0f, {-20, 0}},
        {"bezier start", R"(<CursorMode shape="bezier" time="2" enable="1">
            <BezierCurve P0="0 0" P1="0 40" P2="40 40" P3="40 0"/></CursorMode>)", 0.0f, {0, 0}},
        {"bezier middle", R"(<CursorMode shape="bezier" time="2" enable="1">
            <BezierCurve P0="0 0" P1="0 40" P2="40 40" P3="40 0"/></CursorMode>)", 1.0f, {20, 30}},
        {"bezier quarter", R"(<CursorMode shape="bezier" time="4" enable="1">
            <BezierCurve P0="0 0" P1="0 64" P2="64 64" P3="64 0"/></CursorMode>)", 1.0f, {10, 36}},
    };
    for (const Case& c : cases) {
        CursorModePtr mode = Loaded(c.xml);
        EXPECT_EQ(OffsetAfter(*mode, c.seconds), c.offset) << c.what;
    }

    // The second loop of the figure eight runs beside the first: it starts where the first
    // ended and lies one axis further right.
    CursorModePtr eight = Loaded(R"(<CursorMode shape="eight" time="2" axes="40 20" enable="1"/>)");
    // One whole period covers a single loop, so this step ends the first loop, puts the clock back
    // to zero and turns the direction to 1.
    eight->OnGameUpdate(2.0f);
    EXPECT_EQ(eight->GetDirection(), 1);
    EXPECT_EQ(OffsetAfter(*eight, 0.0f), Point(20, 0));
    // The step of 0 seconds above left the clock at zero, so this is half of the second loop. That
    // loop is centred on x = 40 with a radius of 20 and therefore runs from 20 out to 60.
    EXPECT_EQ(OffsetAfter(*eight, 1.0f), Point(60, 0));
}

// StepPath adds the new offset minus the last one. This lets the path and the player move the same
// pointer without either undoing the other.
TEST(CursorModeTest, ThePointerMovesByTheChangeOfTheOffset)
{
    CursorModePtr mode = Loaded(R"(<CursorMode time="2" enable="1"/>)");
    Point pointer(500, 300);
    mode->StepPath(pointer);
    // The last offset starts at (0, 0), so the first step adds the whole start offset of the
    // ellipse, (10, 0).
    EXPECT_EQ(pointer, Point(510, 300));
    mode->OnGameUpdate(0.5f);
    pointer.x += 7;  // the player's own movement adds to the path
    mode->StepPath(pointer);
    // The offset goes from (10, 0) to (0, 10), a change of (-10, 10): 517 - 10 = 507 and 300 + 10
    // = 310.
    EXPECT_EQ(pointer, Point(507, 310));
    mode->OnGameUpdate(0.5f);
    mode->StepPath(pointer);
    // The offset is now (-10, 0), and the player's 7 is still there: 500 + 7 - 10 = 497.
    EXPECT_EQ(pointer, Point(497, 300));
}

TEST(CursorModeTest, TheClockRunsOnTheGameUpdateOnlyWhileEnabledAndRepeats)
{
    CursorModePtr mode = Loaded(R"(<CursorMode time="2"/>)");
    // Sent as an event and not called directly, so that the mode's own subscription is tested
    // together with its enabled flag.
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.5f});
    EXPECT_EQ(mode->GetElapsed(), 0.0f) << "disabled: the clock stands";
    mode->SetEnabled(true);
    Ovek::GenerateEvent(gamelib::event::GameUpdate{0.5f});
    EXPECT_EQ(mode->GetElapsed(), 0.5f);
    mode->OnGameUpdate(5.0f);
    // 0.5 + 5.0 is 5.5 seconds, more than two periods of 2; the clock goes to 0 and not to the
    // remainder of 1.5.
    EXPECT_EQ(mode->GetElapsed(), 0.0f) << "a long step ends the repetition, it does not skip one";
    mode->OnGameUpdate(-1.0f);
    EXPECT_EQ(mode->GetElapsed(), 0.0f);

    // A Bezier path with one curve stays on it; with three it runs 0, 1, 2, 0.
    CursorModePtr one = Loaded(R"(<CursorMode shape="bezier" time="1" enable="1"><BezierCurve/></CursorMode>)");
    one->OnGameUpdate(1.0f);
    EXPECT_EQ(one->GetCurveIndex(), 0u);
    CursorModePtr three = Loaded(R"(<CursorMode shape="bezier" time="1" enable="1">
        <BezierCurve P0="1 0"/><BezierCurve P0="2 0"/><BezierCurve P0="3 0"/></CursorMode>)");
    std::vector<unsigned> run;
    for (int i = 0; i < 4; ++i) {
        // The index is noted before each step, so the first entry is the starting curve and the
        // fourth shows the return to curve 0.
        run.push_back(three->GetCurveIndex());
        three->OnGameUpdate(1.0f);
    }
    EXPECT_EQ(run, (std::vector<unsigned>{0, 1, 2, 0}));
}

TEST(CursorModeTest, TheDriftOfARepetitionStaysWithThePointer)
{
    // A fixed seed gives the same drift on each run; a draw that happened to be (0, 0) would fail
    // the inequality below. Axes of 0 0 take the ellipse out of the movement, so that what the
    // pointer shows is the drift alone.
    tesk::SeedRandom(7);
    CursorModePtr mode = Loaded(R"(<CursorMode time="1" axes="0 0" rand_offset="50 50" enable="1"/>)");
    Point pointer(100, 100);
    mode->OnGameUpdate(1.0f);  // the first repetition had no drift; this one draws one
    mode->OnGameUpdate(0.999f);
    mode->StepPath(pointer);
    const Point drifted = pointer;
    EXPECT_NE(drifted, Point(100, 100));
    EXPECT_LE(std::abs(drifted.x - 100), 50);
    EXPECT_LE(std::abs(drifted.y - 100), 50);
    // 0.999 + 0.01 passes the period of 1. If the drift were dropped here, the next step would
    // pull the pointer back towards (100, 100). One pixel is allowed for rounding.
    mode->OnGameUpdate(0.01f);  // the repetition ends: the drift is kept, the path restarts
    mode->StepPath(pointer);
    EXPECT_LE(std::abs(pointer.x - drifted.x), 1) << "no jump back at the new repetition";
    EXPECT_LE(std::abs(pointer.y - drifted.y), 1);
}

TEST(CursorModeTest, DegenerateInputsGiveNoJumpsAndNoNaN)
{
    // A period of 0 (no "time"), a negative one, NaN and infinite values from the file:
    // the path stays at its start and the pointer moves by finite amounts only.
    const char* xmls[] = {
        R"(<CursorMode enable="1"/>)",
        R"(<CursorMode time="-3" enable="1" shape="eight"/>)",
        R"(<CursorMode time="nan" enable="1" shape="bezier"><BezierCurve P1="nan inf"/></CursorMode>)",
        R"(<CursorMode time="1" axes="inf -inf" rand_offset="1e30 nan" enable="1"/>)",
        R"(<CursorMode time="inf" enable="1"/>)",
    };
    for (const char* xml : xmls) {
        CursorModePtr mode = Loaded(xml);
        Point pointer(400, 300);
        // The plain steps add up to 2 seconds, beyond the period of 1 in the fourth document, so
        // its huge and NaN drift ranges are met in a new repetition too. The NaN step after each
        // must not get into the clock, because a sum with NaN stays NaN.
        for (int i = 0; i < 5; ++i) {
            mode->OnGameUpdate(0.4f);
            mode->OnGameUpdate(std::numeric_limits<float>::quiet_NaN());
            mode->StepPath(pointer);
            EXPECT_FALSE(std::isnan(mode->GetElapsed())) << xml;
        }
        // The bound is far wider than any sensible movement; it is there to catch a coordinate
        // made from a huge or infinite float.
        EXPECT_LE(std::abs(pointer.x), 10'000'000) << xml;
        EXPECT_LE(std::abs(pointer.y), 10'000'000) << xml;
    }
    CursorModePtr still = Loaded(R"(<CursorMode enable="1"/>)");
    still->OnGameUpdate(1.0f);
    EXPECT_EQ(still->GetElapsed(), 0.0f) << "no period: the clock stands";
    // The clock cannot move, so the offset is the start of the default ellipse, whatever the
    // seconds.
    EXPECT_EQ(OffsetAfter(*still, 1.0f), Point(10, 0));

    // A Bezier path without curves refuses to step and leaves the point alone.
    CursorModePtr empty = Loaded(R"(<CursorMode shape="bezier" time="1" enable="1"/>)");
    Point pointer(5, 6);
    // The false result tells the caller that no step was made, and the point must keep its exact
    // value.
    EXPECT_FALSE(empty->StepPath(pointer));
    EXPECT_EQ(pointer, Point(5, 6));
}

} // namespace

// Particle systems at run time: emission counts on seeded generators, the time line of an effect,
// motion, cels, drawing in batches, the two switches, and particle nodes in a drawn scene.
#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/ParticleSwitches.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/particle_system.h"
#include "tesk/_ovek/particle_system_desc.h"
#include "tesk/render/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Ovek;

namespace {

// SetUp() seeds both generators with this one value before each test, so random draws repeat from
// run to run and no test depends on how many draws the tests before it made.
constexpr uint32_t kSeed = 99;

// A renderer that keeps every submission with the draw mode it was made in.
class RecordingParticles : public tesk::Render {
public:
    // The image pointer is borrowed, and the tests just compare it with null. The vertices are a
    // copy of their own, so they stay readable after draw() has returned.
    struct Submission
    {
        Fendle::Image* image;
        uint32_t code;
        int drawMode;
        std::vector<tesk::TriVertex> vertices;
    };
    std::vector<Submission> submissions;

    void SetColorWriteMask(int, int) override {}
    void ApplyClip(const Fendle::TRect<int>&) override {}
    void Present(bool, tesk::Cursor*) override {}
    int SubmitPrimitives(const DrawCall& call, uint32_t code, int count, tesk::TriVertex* vertices) override
    {
        // The draw mode is read here, at the moment of submission, because a system puts the
        // former mode back when it has finished drawing. Reading it after draw() would show the
        // restored mode and not the one the quads were drawn with.
        submissions.push_back({call.mImages[0], code, State().mDrawMode, {vertices, vertices + count}});
        return 0;
    }
    // Sums over all submissions, so a test can count quads (four vertices each) without knowing
    // how they were split into batches.
    size_t VertexCount() const
    {
        size_t n = 0;
        for (const Submission& s : submissions)
            n += s.vertices.size();
        return n;
    }
};

// A definition with a point emitter, long-lived still particles and the given changes.
template <class Change>
particle_system_definition Definition(Change change)
{
    particle_system_desc desc;
    // The defaults make counts easy to work out by hand: nothing moves unless a test asks for it,
    // no particle dies within a short test, and the emit time of -1 keeps the emission running
    // without end, at 10 particles per second.
    desc.mSpeed = 0.0f;
    desc.mParticleLifeTime = 100.0f;
    desc.mEmitTime = -1.0f;
    desc.mRate = 10.0f;
    // The change runs after the defaults, so it can override any of them, and before the
    // definition is built, since the system is made from the built definition and not from the
    // description.
    change(desc);
    particle_system_definition def;
    BuildParticleDefinition(def, desc);
    return def;
}

particle_system_definition Definition()
{
    return Definition([](particle_system_desc&) {});
}

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both generators need the seed: with one of them left out, its draws would depend on
        // which tests ran earlier in the same process.
        ParticleGenerator().Seed(kSeed);
        SpreadGenerator().Seed(kSeed);
    }
    // Live counts after each of the steps.
    static std::vector<int> Run(particle_system& system, float dt, int steps)
    {
        std::vector<int> counts;
        for (int i = 0; i < steps; ++i) {
            // The result of update() is ignored on purpose: the steps go on even when the effect
            // has ended, and the counts keep one entry per step.
            system.update(dt, SGxContext());
            counts.push_back(system.live_count());
        }
        return counts;
    }
    // The oldest link of the list, read as a particle. Call it only while live_count() is at least
    // 1: the list is a ring that leads back to head(), and the head is a bare link, so the cast
    // would be wrong on an empty list.
    static const particle& First(const particle_system& system)
    {
        return *static_cast<const particle*>(system.head()->next);
    }
};

// At 10 particles per second a step of 0.25 s owes 2.5. The first step rounds the tie to the even
// 2 and carries 0.5; the second owes 0.5 + 2.5 = 3 and brings the count to 5. The pair then
// repeats: 7, 10, 12, 15. Dropping the remainder would give 2 each time and 12 at the end.
TEST_F(ParticleSystemTest, RemaindersCarryAndTiesGoToEven)
{
    particle_system system(Definition(), {}, 0, {});
    EXPECT_EQ(Run(system, 0.25f, 6), (std::vector<int>{2, 5, 7, 10, 12, 15}));
}

TEST_F(ParticleSystemTest, MinimumAndMaximumBoundTheLiveCount)
{
    particle_system atLeast(Definition([](particle_system_desc& d) {
                                d.mMinParticles = 5;
                                d.mRate = 1.0f;
                            }),
                            {}, 0, {});
    // The rate alone owes 1 x 0.1 = 0.1 particle, which rounds to none, so all five come from the
    // minimum, and they are there after the very first step.
    EXPECT_EQ(Run(atLeast, 0.1f, 1), std::vector<int>{5});

    particle_system atMost(Definition([](particle_system_desc& d) {
                               d.mMaxParticles = 3;
                               d.mRate = 20.0f;
                           }),
                           {}, 0, {});
    // Each step owes 20 x 0.1 = 2 particles. The second step would reach 4 and is cut to 3; from
    // then on the count stays at the limit.
    EXPECT_EQ(Run(atMost, 0.1f, 4), (std::vector<int>{2, 3, 3, 3}));

    // Particles cut by the maximum are not owed once others die.
    particle_system dying(Definition([](particle_system_desc& d) {
                              d.mMaxParticles = 3;
                              d.mRate = 20.0f;
                              // Longer than one step of 0.1 s but shorter than two, so particles
                              // keep dying and making room during the 20 steps, and the limit is
                              // tested against new births again and again.
                              d.mParticleLifeTime = 0.12f;
                          }),
                          {}, 0, {});
    for (int n : Run(dying, 0.1f, 20))
        EXPECT_LE(n, 3);
}

// Steps of 0.75 s bring the time to 0.75 and 1.5; the third would reach 2.25, past the emit time
// of 2, and is cut to 0.5 s. The first particle is as old as the effect, so its age shows the time
// really spent: 2.0 after three steps.
TEST_F(ParticleSystemTest, TheStepThatEndsTheEmitTimeIsShortened)
{
    particle_system system(Definition([](particle_system_desc& d) { d.mEmitTime = 2.0f; }), {}, 0, {});
    Run(system, 0.75f, 3);
    EXPECT_FLOAT_EQ(First(system).age, 2.0f);
    // Reaching the end of the emit time does not yet mark the emission as stopped; the next step
    // does that. That step has its full length again, hence the age of 2.75, and it adds no
    // particle.
    EXPECT_FALSE(system.emission_stopped());
    const int live = system.live_count();
    Run(system, 0.75f, 1);
    EXPECT_TRUE(system.emission_stopped());
    EXPECT_FLOAT_EQ(First(system).age, 2.75f);
    EXPECT_EQ(system.live_count(), live);
}

TEST_F(ParticleSystemTest, EffectsEndWhenTheirParticlesDieOrWhenStopped)
{
    // Emission lasts 0.5 s and the last particle lives 0.5 s more, so the effect is over after
    // about 1 s, or some ten steps of 0.1 s. The bound of 15 leaves room for rounding in the sums
    // of 0.1.
    particle_system brief(Definition([](particle_system_desc& d) {
                              d.mEmitTime = 0.5f;
                              d.mParticleLifeTime = 0.5f;
                          }),
                          {}, 0, {});
    int steps = 0;
    // The limit of 100 steps keeps a system that fails to end from hanging the test; the check on
    // the step count below then reports it.
    while (brief.update(0.1f, SGxContext()) && steps < 100)
        ++steps;
    EXPECT_TRUE(brief.is_finished());
    EXPECT_EQ(brief.live_count(), 0);
    EXPECT_LT(steps, 15);
    // An effect that has ended stays ended: further updates keep returning false.
    EXPECT_FALSE(brief.update(0.1f, SGxContext()));

    // With the endless emit time from the defaults, the effect stays active though each step of 1
    // s is five times as long as a particle lives. It takes stop() to make update() return false.
    particle_system endless(Definition([](particle_system_desc& d) { d.mParticleLifeTime = 0.2f; }), {}, 0, {});
    Run(endless, 1.0f, 50);
    EXPECT_TRUE(endless.is_active());
    endless.stop();
    EXPECT_FALSE(endless.update(0.1f, SGxContext()));
}

TEST_F(ParticleSystemTest, StartShiftsDelayOrRunAhead)
{
    // A positive shift starts the clock below zero. Three steps of 0.5 s take it from -2 to -0.5
    // with no births; the fourth reaches 0 and brings the 0.5 x 10 = 5 particles of one step.
    particle_system delayed(Definition([](particle_system_desc& d) { d.mStartTimeShift = 2.0f; }), {}, 0, {});
    EXPECT_EQ(Run(delayed, 0.5f, 4), (std::vector<int>{0, 0, 0, 5}));

    particle_system capped(Definition([](particle_system_desc& d) { d.mStartTimeShift = 5000.0f; }), {}, 0, {});
    // The delay is limited to 1000 s, which can be read from the clock before any update.
    EXPECT_EQ(capped.time(), -1000.0f);

    particle_system ahead(Definition([](particle_system_desc& d) { d.mStartTimeShift = -3.0f; }), {}, 0, {});
    // A negative shift is made up for in the first update, even one of length 0: 3 s at 10 per
    // second give 30 particles, and the first of them is already 3 s old.
    EXPECT_EQ(Run(ahead, 0.0f, 1), std::vector<int>{30});
    EXPECT_NEAR(First(ahead).age, 3.0f, 1e-4f);

    particle_system barely(Definition([](particle_system_desc& d) { d.mStartTimeShift = -0.05f; }), {}, 0, {});
    // The run-ahead of 0.05 s owes 0.05 x 10 = half a particle, and none is born.
    EXPECT_EQ(Run(barely, 0.0f, 1), std::vector<int>{0});

    // A huge run-ahead is limited like a huge delay.
    particle_system huge(Definition([](particle_system_desc& d) {
                             d.mStartTimeShift = -1e9f;
                             // The short life keeps the population tiny, so the limited run-ahead
                             // can go all the way and the clock stands at 0 afterwards.
                             d.mParticleLifeTime = 0.05f;
                         }),
                         {}, 0, {});
    EXPECT_TRUE(huge.update(0.0f, SGxContext()));
    EXPECT_EQ(huge.time(), 0.0f);

    // A dense, long-lived run-ahead stops once it has moved enough particles, so the first
    // frame does not wait for ten thousand steps of the largest population.
    particle_system dense(Definition([](particle_system_desc& d) {
                              d.mStartTimeShift = -1000.0f;
                              d.mRate = 1e6f;
                          }),
                          {}, 0, {});
    EXPECT_TRUE(dense.update(0.0f, SGxContext()));
    EXPECT_EQ(dense.live_count(), particle_system::kMaxLiveParticles);
    // Particles live for 100 s here, so a run-ahead over the full 1000 s would have left far older
    // ones. An age below 10 s shows that it broke off early, although the population had reached
    // its largest size.
    EXPECT_LT(First(dense).age, 10.0f);

    // Rates past the int range with a limit keep the limit.
    particle_system flood(Definition([](particle_system_desc& d) {
                              // One step owes 1e12 x 0.1 = 1e11 particles, far more than an int
                              // can count. The number has to be limited before it is converted, or
                              // the maximum of 7 would be compared with a meaningless value.
                              d.mRate = 1e12f;
                              d.mMaxParticles = 7;
                              d.mMinParticles = 2;
                          }),
                          {}, 0, {});
    EXPECT_EQ(Run(flood, 0.1f, 2), (std::vector<int>{7, 7}));
}

TEST_F(ParticleSystemTest, ParticlesMoveFromTheNodesPlaceAndFallUnderGravity)
{
    particle_system system(Definition([](particle_system_desc& d) {
                               // In 1 s this rate gives at most one particle, and the minimum of 1
                               // makes sure that one exists from the first step, so First() has
                               // something to return. Several tests below use the same pair of
                               // settings to follow a single particle.
                               d.mRate = 1.0f;
                               d.mMinParticles = 1;
                               d.mGravity = 10.0f;
                           }),
                           {}, 0, {});
    const SGxContext placed({0, 0, -1, -1}, nullptr, Vector3(100, 50, 3), kOpaqueWhite);
    system.update(0.5f, placed);
    const particle& p = First(system);
    // The origin is the place of the context at birth. The wanted values are that place itself,
    // since the emitter is a point.
    EXPECT_NEAR(p.origin.x, 100.0f, 0.01f);
    EXPECT_NEAR(p.origin.y, 50.0f, 0.01f);
    // Copied before the second update because p refers to the live particle and changes with it.
    // The reference stays good since the particle lives for 100 s.
    const float y0 = p.position.y;
    system.update(0.5f, placed);
    // y grows downwards. The first step gives a speed of 10 x 0.5 = 5 px/s, so the second moves
    // the particle by at least 5 x 0.5 = 2.5 px, above the 2 px asked for.
    EXPECT_GT(p.position.y, y0 + 2.0f) << "gravity 0 pulls down";
    EXPECT_NEAR(p.position.x, 100.0f, 0.01f);
}

TEST_F(ParticleSystemTest, EachMotionRuleMovesOrTurnsTheParticle)
{
    // One particle from a point, 10 px/s to the right, no jumps; two steps of 1/8 s.
    // Without other rules it ends at x = 2.5.
    struct Case
    {
        const char* rule;
        // A plain function pointer is enough because none of the lambdas in the table captures
        // anything.
        void (*change)(particle_system_desc&);
        float x, y, angle;
    } cases[] = {
        {"none", [](particle_system_desc&) {}, 2.5f, 0.0f, 0.0f},
        // Step 2: 10 + 80/8 = 20 px/s away from the birth point.
        {"normal", [](particle_system_desc& d) { d.mNormalAcc = 80.0f; }, 3.75f, 0.0f, 0.0f},
        // Step 2: 80/8 = 10 px/s across, turning (1, 0) to (0, 1).
        {"tangential", [](particle_system_desc& d) { d.mTangAcc = 80.0f; }, 2.5f, 1.25f, 0.0f},
        // Drag 10/8 x 0.2 = 0.25 of the motion, then 7.5/8 x 0.2 = 0.1875 of it.
        {"drag", [](particle_system_desc& d) { d.mAirResistance = 0.2f; }, 0.9375f + 0.76171875f, 0.0f, 0.0f},
        // Phase time 1/4 of a period of 1 s: the sideways offset is the full amplitude.
        {"wobble",
         [](particle_system_desc& d) {
             // The two steps end at 0.25 s, where the sine of a 1 s period is at its peak: the
             // offset of 5 is added to the 2.5 of the plain motion and gives 7.5.
             d.mDivergenceAmplX = 5.0f;
             d.mDivergencePeriodX = 1.0f;
         },
         7.5f, 0.0f, 0.0f},
        {"rotation", [](particle_system_desc& d) { d.mRotation = 2.0f; }, 2.5f, 0.0f, 0.5f},
        {"speed oriented", [](particle_system_desc& d) { d.mSpeedOriented = true; }, 2.5f, 0.0f, 1.5707964f},
    };
    for (const Case& c : cases) {
        particle_system system(Definition([&](particle_system_desc& d) {
                                   d.mRate = 1.0f;
                                   d.mMinParticles = 1;
                                   d.mSpeed = 10.0f;
                                   d.mDirection = 1.5707964f;  // to the right
                                   d.mChaosPeriod = -1.0f;
                                   // Applied last, so that a rule can also replace one of the
                                   // common settings above it.
                                   c.change(d);
                               }),
                               {}, 0, {});
        Run(system, 0.125f, 2);
        // The two steps owe 0.25 particle in all, so the minimum supplies the only one. The
        // assertion also keeps First() from being called on an empty list.
        ASSERT_EQ(system.live_count(), 1) << c.rule;
        const particle& p = First(system);
        EXPECT_NEAR(p.position.x, c.x, 0.05f) << c.rule;
        EXPECT_NEAR(p.position.y, c.y, 0.05f) << c.rule;
        EXPECT_NEAR(p.angle, c.angle, 0.01f) << c.rule;
    }
}

TEST_F(ParticleSystemTest, JumpsStayWithinTheirAmplitudeAndChangeEachPeriod)
{
    particle_system system(Definition([](particle_system_desc& d) {
                               d.mRate = 1.0f;
                               d.mMinParticles = 1;
                               d.mChaosAmplX = 3.0f;
                               d.mChaosAmplY = 3.0f;
                               // Shorter than the step of 0.125 s below, so each step crosses into
                               // a new period and must draw a new offset. The particle has no
                               // speed of its own, which leaves the offset as its whole movement.
                               d.mChaosPeriod = 0.1f;
                           }),
                           {}, 0, {});
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        system.update(0.125f, SGxContext());
        const particle& p = First(system);
        EXPECT_LE(std::fabs(p.position.x), 3.01f);
        EXPECT_LE(std::fabs(p.position.y), 3.01f);
        EXPECT_NEAR(p.position.x, p.chaosOffsetX, 0.01f) << "a still particle sits at its jump offset";
        xs.push_back(p.position.x);
    }
    // Neighbouring steps are compared exactly. The fixed seed makes the draws the same in each
    // run, so a chance match cannot turn up now and then.
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_NE(xs[i], xs[i - 1]) << "every step is longer than the period";
}

TEST_F(ParticleSystemTest, ColoursRunThroughTheMiddleAndAMiddleAtAnEndFallsBackToHalfLife)
{
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255);
    const auto make = [&](float middlePoint) {
        return Definition([&](particle_system_desc& d) {
            d.mStartColor = red;
            d.mMiddleColor = green;
            d.mEndColor = blue;
            d.mMiddlePoint = middlePoint;
            // 40 per second over the single step of 0.5 s gives 20 particles, enough for the edge
            // cases below to meet some whose middle point was drawn at the very end.
            d.mRate = 40.0f;
        });
    };
    particle_system quarter(make(0.25f), {}, 0, {});
    quarter.update(0.5f, SGxContext());
    // A copy, not a reference: the test sets its fields by hand and must not touch the particle in
    // the system.
    particle p = First(quarter);
    // The middle point of a particle is drawn close to the one described, within about 0.001, so
    // it is checked with a tolerance and then set exactly.
    ASSERT_NEAR(p.middle, 0.25f, 0.0011f);
    p.middle = 0.25f;  // exactly, for exact colours
    // The two inverses belong to the middle point, 1 / 0.25 and 1 / (1 - 0.25), and have to be
    // changed together with it, or the colours would be blended at the wrong pace.
    p.invMiddle = 4.0f;
    p.invRest = 1.0f / 0.75f;
    const std::pair<float, Color> lifeline[] = {{0.0f, red}, {0.25f, green}, {1.0f, blue}};
    for (const auto& [t, colour] : lifeline) {
        p.t = t;
        EXPECT_EQ(particle_colour_at(p), colour) << t;
    }
    // (0.4375 - 0.25) / 0.75 = 0.25 of the way from green to blue: green falls to 255 x 0.75 =
    // 191.25, stored as 191, and blue rises to 63.75, stored as 64.
    p.t = 0.4375f;  // a quarter of the way from the middle point to the end
    EXPECT_EQ(particle_colour_at(p), Color(0, 191, 64, 255));

    // Middle points drawn at 0 (or 1) start (or end) with the middle colour, reached again
    // through the midpoint at half life; the others keep their three colours.
    for (const float middlePoint : {0.0f, 1.0f}) {
        particle_system edge(make(middlePoint), {}, 0, {});
        edge.update(0.5f, SGxContext());
        int fallbacks = 0;
        // The list is a ring: the walk starts after the head and ends on coming back to it.
        for (const particle_links* link = edge.head()->next; link != edge.head(); link = link->next) {
            const auto& q = *static_cast<const particle*>(link);
            // Middle points are drawn near 0 or near 1 here, so a value of exactly 0.5 can only
            // come from the fallback and serves to tell the two kinds apart.
            if (q.middle != 0.5f) {
                EXPECT_EQ(q.startColour.ToColor(), red);
                EXPECT_EQ(q.endColour.ToColor(), blue);
                continue;
            }
            ++fallbacks;
            // With the middle point at 0 the red start is replaced by green and the blue end is
            // kept; at 1 the blue end is replaced by green and the red start is kept.
            const Color kept = middlePoint == 0.0f ? blue : red;
            EXPECT_EQ(middlePoint == 0.0f ? q.startColour.ToColor() : q.endColour.ToColor(), green);
            EXPECT_EQ(middlePoint == 0.0f ? q.endColour.ToColor() : q.startColour.ToColor(), kept);
            EXPECT_EQ(q.middleColour.ToColor(), Lerp(green, kept, 0.5f));
        }
        // Without this the test could pass with no fallback at all, since the loop would then
        // check just the three-colour particles.
        EXPECT_GT(fallbacks, 0) << middlePoint;
    }
}

TEST_F(ParticleSystemTest, TurnedParticlesTurnTheirQuads)
{
    particle_system system(Definition([](particle_system_desc& d) {
                               d.mRate = 1.0f;
                               d.mMinParticles = 1;
                               d.mSpeed = 10.0f;
                               d.mDirection = 1.5707964f;
                               d.mSpeedOriented = true;  // angle pi/2
                           }),
                           {}, 0, {});
    system.update(0.125f, SGxContext());
    const particle& p = First(system);
    RecordingParticles render;
    system.draw(render, SGxContext());
    ASSERT_EQ(render.VertexCount(), 4u);
    // One particle gives one quad. The corners are taken relative to the particle's position, so
    // the distance it moved in the step does not matter.
    const tesk::TriVertex* v = render.submissions[0].vertices.data();
    // A = (2, 2) turned by -pi/2 is (2, -2): the first corner is the lower left one.
    EXPECT_NEAR(v[0].x - p.position.x, -2.0f, 0.01f);
    // y grows downwards, so +2 lies below the centre.
    EXPECT_NEAR(v[0].y - p.position.y, 2.0f, 0.01f);
    EXPECT_NEAR(v[1].x - p.position.x, 2.0f, 0.01f);
    EXPECT_NEAR(v[1].y - p.position.y, 2.0f, 0.01f);
}

TEST_F(ParticleSystemTest, ForceRegionsPushOnlyTheParticlesInsideThem)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case
    {
        // Position and size, not two corners: {-40, -40, 100, 100} reaches to 60 and holds the
        // particle at (10, 10), while {20, 0, 100, 100} begins to the right of it. In the last
        // case 1 + kMax does not fit an int, so the far edge has to be worked out in a wider type.
        Fendle::TRect<int> region;
        bool pushes;
    } cases[] = {
        {{-40, -40, 100, 100}, true},
        {{0, 0, 0, 0}, false},  // a region of 0 0 0 0 never acts
        {{20, 0, 100, 100}, false},
        {{1, 1, kMax, kMax}, true},  // its far edges lie beyond the int range
    };
    for (const Case& c : cases) {
        particle_system system(Definition([&](particle_system_desc& d) {
                                   d.mRate = 1.0f;
                                   d.mMinParticles = 1;
                                   force_field_desc field;
                                   field.region = c.region;
                                   field.force = 100.0f;
                                   // 90 degrees in radians; the angle turns the whole force into
                                   // its x part, which is checked on the built definition below.
                                   field.forceDirection = 90 * 0.017453292f;  // to the right
                                   d.mForceFields.push_back(field);
                               }),
                               {}, 0, {});
        ASSERT_EQ(system.definition().forces.sampled.size(), 1u);
        EXPECT_NEAR(system.definition().forces.sampled[0].force.x, 100.0f, 0.01f);
        // Particles are born where the node stands: (10, 10).
        SGxContext context;
        context.mTransform.tx = 10.0f;
        context.mTransform.ty = 10.0f;
        // The particle has no speed of its own, so any change of x within these 0.5 s comes from
        // the force. The first region is wide enough to keep acting while the particle is pushed
        // to the right.
        for (int i = 0; i < 5; ++i)
            system.update(0.1f, context);
        const float x = First(system).position.x;
        if (c.pushes)
            EXPECT_GT(x, 15.0f) << c.region.mX;
        else
            EXPECT_NEAR(x, 10.0f, 0.01f) << c.region.mX;
    }
}

TEST_F(ParticleSystemTest, MaskEmittersTintTheirParticlesWithTheMasksColour)
{
    auto mask = Fendle::MemoryImage::Create(4, 4, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(mask->GetBits());
    // All 16 pixels get the same colour, so the result does not depend on which pixel a particle
    // is born from. The value holds alpha 255, red 128, green 64 and blue 0, from the high byte
    // down.
    for (int i = 0; i < 16; ++i)
        bits[i] = 0xFF804000u;
    for (bool tint : {true, false}) {
        particle_system system(Definition([&](particle_system_desc& d) {
                                   d.mEmitterType = "mask";
                                   d.mEmitterInnerSize = 10.0f;
                                   d.mEmitterOuterSize = 10.0f;
                                   d.mMask = mask;
                                   d.mGetEmitterColor = tint;
                                   d.mMinParticles = 1;
                               }),
                               {}, 0, {});
        Run(system, 0.1f, 1);
        const particle_rgba start = First(system).startColour;
        // Without the tint the particle keeps the description's start colour, which is white
        // unless a test sets it.
        EXPECT_EQ(start.r, tint ? 128 : 255);
        EXPECT_EQ(start.g, tint ? 64 : 255);
        EXPECT_EQ(start.b, tint ? 0 : 255);
        EXPECT_EQ(start.a, 255);
    }
}

TEST_F(ParticleSystemTest, CelsFollowTheAnimationMode)
{
    struct Case
    {
        int mode;
        // The expected cel at 0.5, 1.5, ... 6.5 s, one frame per second, for a picture of four.
        // Mode 2 goes back to 0 after cel 2, mode 3 runs forth and back with a period of six
        // frames, and mode 1 runs once and holds the last cel.
        std::vector<int> frames;
    } cases[] = {
        {2, {0, 1, 2, 0, 1, 2, 0}},
        {3, {0, 1, 2, 3, 2, 1, 0}},
        {1, {0, 1, 2, 3, 3, 3, 3}},
    };
    auto picture = Fendle::MemoryImage::Create(64, 16, Fendle::Image::PFxRGBA);
    picture->SetCels(1, 4);
    for (const Case& c : cases) {
        particle_system system(Definition([&](particle_system_desc& d) {
                                   d.mPicture = picture;
                                   d.mAnimationMode = c.mode;
                                   d.mFps = 1.0f;
                               }),
                               {}, 0, {});
        // Set up by hand and never linked into the system, which is needed just for its picture
        // and cel layout.
        particle p{};
        p.animMode = c.mode;
        p.frameRate = 1.0f;
        std::vector<int> frames;
        for (int i = 0; i < 7; ++i) {
            // The half second puts the time in the middle of a frame, where rounding cannot tip it
            // into a neighbouring one.
            p.animTime = float(i) + 0.5f;
            // The cels are 64 / 4 = 16 pixels wide, so the offset divided by 16 is the number of
            // the cel.
            frames.push_back(system.frame_offset(p).x / 16);
        }
        EXPECT_EQ(frames, c.frames) << c.mode;
    }
    // A file's frame rate may reach the float limit: frame numbers beyond the int range
    // saturate, so "once" holds its last cel.
    {
        particle_system once(Definition([&](particle_system_desc& d) { d.mPicture = picture; }), {}, 0, {});
        particle fast{};
        fast.animMode = 1;
        fast.frameRate = std::numeric_limits<float>::max();
        // Half the largest float is still finite but far beyond an int; with the time of 2 below,
        // the product passes the float range as well. Both must end on the last cel, 3.
        fast.animTime = 0.5f;
        EXPECT_EQ(once.frame_offset(fast).x, 3 * 16);
        fast.animTime = 2.0f;
        EXPECT_EQ(once.frame_offset(fast).x, 3 * 16);
    }
    particle_system life(Definition([&](particle_system_desc& d) { d.mPicture = picture; }), {}, 0, {});
    particle p{};
    // Mode -1 takes the frame from the share of life that has passed, not from a clock: 0.6 x 4 =
    // 2.4 gives cel 2.
    p.animMode = -1;
    p.t = 0.6f;
    EXPECT_EQ(life.frame_offset(p).x, 2 * 16);

    // Frames run down the columns first.
    auto grid = Fendle::MemoryImage::Create(32, 32, Fendle::Image::PFxRGBA);
    grid->SetCels(2, 2);
    particle_system down(Definition([&](particle_system_desc& d) { d.mPicture = grid; }), {}, 0, {});
    // 0.3 x 4 = 1.2 gives frame 1. In the 2 x 2 grid that is the lower cel of the first column, at
    // (0, 16), not the one to the right at (16, 0).
    p.t = 0.3f;  // frame 1
    EXPECT_EQ(down.frame_offset(p), Fendle::TPoint<int>(0, 16));
}

TEST_F(ParticleSystemTest, DrawingBatchesQuadsWithTheBlendModeAndRestoresIt)
{
    particle_system system(Definition([](particle_system_desc& d) {
                               d.mRate = 200.0f;
                               d.mBlendMode = 1;
                           }),
                           {}, 0, {});
    system.update(1.0f, SGxContext());
    ASSERT_EQ(system.live_count(), 200);
    RecordingParticles render;
    // Some value other than the blend mode of 1, so that the check at the end can tell a restored
    // mode from one left behind.
    render.State().mDrawMode = 5;
    system.draw(render, SGxContext());
    // 200 quads have 800 vertices. A batch takes 512 of them, or 128 quads, and the other 288
    // follow in a second one, which is sent although it is not full.
    ASSERT_EQ(render.submissions.size(), 2u);
    EXPECT_EQ(render.submissions[0].vertices.size(), 512u);
    EXPECT_EQ(render.submissions[1].vertices.size(), 288u);
    EXPECT_EQ(render.submissions[0].code, 0x206u);
    EXPECT_EQ(render.submissions[0].drawMode, 1);
    EXPECT_EQ(render.submissions[0].image, nullptr);
    EXPECT_EQ(render.State().mDrawMode, 5);
    // Without a picture a particle of size 1 is a 4 x 4 quad around its position.
    const particle& p = First(system);
    const tesk::TriVertex* v = render.submissions[0].vertices.data();
    // Corners 0 and 2 lie opposite each other, so their difference is the size of the quad and
    // their mean is its centre.
    EXPECT_NEAR(v[2].x - v[0].x, 4.0f, 0.01f);
    EXPECT_NEAR(v[2].y - v[0].y, 4.0f, 0.01f);
    EXPECT_NEAR((v[0].x + v[2].x) / 2, p.position.x, 0.01f);
    EXPECT_EQ(v[2].pix[0], 4);
    EXPECT_EQ(v[2].pix[1], 4);
}

TEST_F(ParticleSystemTest, ContextsTintAndHideAndLinkedParticlesFollowTheNode)
{
    auto make = [](int motion) {
        return Definition([&](particle_system_desc& d) {
            d.mRate = 1.0f;
            d.mMinParticles = 1;
            d.mMotionInheritance = motion;
        });
    };
    const SGxContext here({0, 0, -1, -1}, nullptr, Vector3(10, 10, 0), kOpaqueWhite);
    // The same place as thereSeen but with an alpha of 0, so that the lack of submissions can be
    // put down to the colour alone.
    const SGxContext there({0, 0, -1, -1}, nullptr, Vector3(200, 10, 0), Color(255, 255, 255, 0));
    const SGxContext thereSeen({0, 0, -1, -1}, nullptr, Vector3(200, 10, 0), kOpaqueWhite);
    for (int motion : {0, 1}) {
        particle_system system(make(motion), {}, 0, {});
        // The particle is born at x = 10 and drawn, without another update, for a node that now
        // stands at 200. With motion 1 the drawing moves it along; with 0 it stays where it was
        // born.
        system.update(0.1f, here);
        RecordingParticles hidden;
        system.draw(hidden, there);
        EXPECT_TRUE(hidden.submissions.empty()) << "a transparent context draws nothing";
        RecordingParticles seen;
        system.draw(seen, thereSeen);
        ASSERT_EQ(seen.VertexCount(), 4u);
        const float centreX = (seen.submissions[0].vertices[0].x + seen.submissions[0].vertices[2].x) / 2;
        EXPECT_NEAR(centreX, motion == 1 ? 200.0f : 10.0f, 0.01f) << motion;
    }
}

TEST_F(ParticleSystemTest, SwitchesFreezeAndHideEverySystem)
{
    particle_system system(Definition(), {}, 0, {});
    system.update(1.0f, SGxContext());
    const int live = system.live_count();
    // The switch acts on every system in the process and returns its new state, true meaning
    // frozen. Each switch is therefore turned back within the test, or the tests after it would
    // run with frozen or hidden particles.
    EXPECT_TRUE(ToggleParticleUpdate());
    // A frozen system still returns true: false would tell the caller that the effect has ended
    // and may be dropped.
    EXPECT_TRUE(system.update(1.0f, SGxContext()));
    EXPECT_EQ(system.live_count(), live);
    EXPECT_FALSE(ToggleParticleUpdate());

    EXPECT_TRUE(ToggleParticleDraw());
    RecordingParticles render;
    system.draw(render, SGxContext());
    system.update(1.0f, SGxContext());
    EXPECT_GT(system.live_count(), live) << "hidden systems keep moving";
    EXPECT_TRUE(render.submissions.empty());
    EXPECT_FALSE(ToggleParticleDraw());
}

TEST_F(ParticleSystemTest, ParticlesComeFromAndReturnToTheirPool)
{
    tesk::mem::ObjectPool& pool = ParticlePool();
    EXPECT_STREQ(pool.Name(), "Particles");
    // The pool is shared by all systems, so the test compares with the use found at the start and
    // does not expect it to be 0.
    const size_t before = pool.Used();
    {
        particle_system system(Definition(), {}, 0, {});
        Run(system, 1.0f, 3);
        // 3 s at 10 per second, none dead yet. The closing brace below destroys the system, which
        // has to give all 30 back.
        EXPECT_EQ(pool.Used(), before + 30);
    }
    EXPECT_EQ(pool.Used(), before);
}

TEST_F(ParticleSystemTest, TheDrawWalkDropsEndedEffectsFromTheirGroup)
{
    auto brief = Definition([](particle_system_desc& d) {
        // Emission and life add up to 0.25 s. Walks of 0.1 s therefore still find the effect at
        // 0.2 s and find it ended at 0.3 s, in the third walk.
        d.mEmitTime = 0.1f;
        d.mParticleLifeTime = 0.15f;
        d.mRate = 100.0f;
    });
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    // This pointer keeps the node alive after the group has let go of it, so the last check can
    // still ask the group about it.
    boost::intrusive_ptr<SGxPSys> node(new SGxPSys(brief, Vector3(5, 6, 2)));
    group->addChild(node.get());
    boost::intrusive_ptr<SGxPosition> root(new SGxPosition(Vector3(100, 0, 1), group.get()));

    DrawSortVisitor walk;
    // begin() sets the step and the starting context and clears the entries of the walk before;
    // accept() then updates the effects on its way through the tree and collects what is to be
    // drawn.
    walk.begin(0.1f, SGxContext());
    root->accept(walk);
    ASSERT_EQ(walk.size(), 1u);
    // The places of the position node and the effect add up: 100 + 5 in x and 1 + 2 in z. The
    // particles are born at this summed place too, as their origin shows.
    EXPECT_EQ(walk.entry(0).mContext.mTransform.tx, 105.0f);
    EXPECT_EQ(walk.entry(0).mContext.mTransform.tz, 3.0f);
    EXPECT_NEAR(First(*node).origin.x, 105.0f, 0.01f);

    walk.begin(0.1f, SGxContext());
    root->accept(walk);
    EXPECT_EQ(walk.size(), 1u);
    walk.begin(0.1f, SGxContext());
    root->accept(walk);
    EXPECT_EQ(walk.size(), 0u);
    EXPECT_FALSE(group->hasChild(node.get())) << "the ended effect left its group in the same walk";
}

} // namespace

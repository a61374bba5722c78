// Ovek::particle_system: construction, the time line of an effect, and emission.
#include "tesk/_ovek/particle_system.h"

#include "tesk/_ovek/ColorizeColorMultiply.h"
#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/ParticleSwitches.h"
#include "tesk/_ovek/SGxContext.h"
#include "tesk/core/TeskCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ovek {

namespace {

// A negative time at or below this marks a run-ahead still to be done.
constexpr float kRunAheadMark = -2000.0f;
// Cel size of particles without a picture.
constexpr int kPlainCel = 4;
// Spread of new particles back along the emitter's displacement in the step.
constexpr float kTrailSpread = 0.99f;
// Middle points this close to 0 or 1 fall back to half life.
constexpr float kMiddleEdge = 0.0001f;
constexpr float kHalf = 0.5f;
// Wobble below these amplitudes or periods is no wobble.
constexpr float kMinWobbleAmplitude = 0.1f;
constexpr float kMinWobblePeriod = 0.01f;
constexpr float kTwoPi = 6.2831855f;
// Keeps the inverse life finite when a life of zero or less is drawn.
constexpr float kMinLife = 0.001f;
// 1/255 in single precision.
constexpr float kChannelScale = 0.003921569f;

// Encodes the shift as a start time: 3 becomes -3, a delay that update counts up to zero, while -5
// becomes -2005, a run-ahead of 5 seconds. Delays stop at -1000, so they cannot reach the
// run-ahead mark.
float StartTime(float shift)
{
    if (shift > 0.0f)
        return -std::min(shift, particle_system::kMaxStartDelay);
    if (shift < 0.0f)
        return std::max(shift, -particle_system::kMaxRunAhead) + kRunAheadMark;
    return 0.0f;
}

// Phase time of a wobble axis: the period times a fraction drawn in [0, 1].
float PhaseTime(float period, const value_range& phase)
{
    return period > 0.0f ? period * ClampFloat(0.0f, phase.draw(), 1.0f) : 0.0f;
}

// Amplitude and angular frequency of one wobble axis; no wobble below the limits.
void InitWobbleAxis(float& amplitude, float& frequency, float period)
{
    // When the wobble is dropped, the zero amplitude makes MoveParticle skip the axis, and the
    // frequency keeps the 0 it got from NewParticle.
    if (amplitude <= kMinWobbleAmplitude || period <= kMinWobblePeriod)
        amplitude = 0.0f;
    else
        frequency = kTwoPi / period;
}

} // namespace

// Works on its own copy of the definition, so the forces drawn here belong to this system alone. A
// negative emit time makes the system endless.
particle_system::particle_system(const particle_system_definition& definition, TVector2<float> position,
                                 float depth, TVector2<float> motion)
    : mDefinition(definition), mPosition(position), mMotion(motion), mDepth(depth),
      mEndless(definition.emitter.emitTime < 0.0f)
{
    const Fendle::Image* picture = mDefinition.emitter.picture.get();
    // At least one column and row, so the divisions below are valid and the frame count is never
    // 0, which the random frame choice in InitParticle divides by.
    const int cols = picture ? std::max(picture->GetCols(), 1) : 1;
    const int rows = picture ? std::max(picture->GetRows(), 1) : 1;
    mCelWidth = picture ? picture->GetWidth() / cols : kPlainCel;
    mCelHeight = picture ? picture->GetHeight() / rows : kPlainCel;
    mFrameCount = cols * rows;
    SampleForces();
    mTime = StartTime(mDefinition.startTimeShift);
}

particle_system::~particle_system()
{
    // Each Unlink moves the head on to the next particle, until the head points at itself and
    // every block is back in the pool.
    while (mHead.next != &mHead)
        Unlink(static_cast<particle*>(mHead.next));
}

// Each force region gets one fixed force for the life of the system.
void particle_system::SampleForces()
{
    // Written into the system's copy of the definition, where MoveParticle reads the drawn forces.
    particle_forces& forces = mDefinition.forces;
    forces.sampled.clear();
    for (const force_field& field : forces.fields) {
        const float strength = field.strength.draw();
        const TVector2<float> direction = field.direction.draw();
        forces.sampled.push_back(sampled_force{field.region, {direction.x * strength, direction.y * strength}});
    }
}

bool particle_system::is_finished() const
{
    // A timed system ends once its emit time is over and its last particle is gone. An endless one
    // ends only through stop().
    return mStopped || (!mEndless && mTime >= mDefinition.emitter.emitTime && mLive == 0);
}

bool particle_system::update(float seconds, const SGxContext& context)
{
    // While updates are switched off the effect counts as running, and its time stands still.
    if (ParticleUpdateOff())
        return true;
    if (is_finished())
        return false;
    // A start time of -2005 gives -(-5 * 10) = 50 steps of 0.1 seconds. They bypass the emit
    // window, and the clock is then set to 0, so the window still lies ahead in full.
    if (mTime <= kRunAheadMark) {
        // The run-ahead ends early once it has moved enough particles: a dense, long
        // effect has long reached its steady look, and the first frame must not wait.
        const int steps = -static_cast<int>((mTime - kRunAheadMark) * 10.0f);
        int64_t work = 0;
        for (int i = 0; i < steps && work < kMaxRunAheadWork; ++i) {
            Step(kRunAheadStep, context);
            // The extra 1 makes steps without particles count too. With 65536 live particles the
            // budget is used up after 32 steps.
            work += mLive + 1;
        }
        mTime = 0.0f;
    }
    mTime += seconds;
    // During a start delay the time is still negative, and nothing is emitted or moved.
    if (mTime >= 0.0f)
        Step(LimitToEmitWindow(seconds), context);
    return !is_finished();
}

void particle_system::resume_emission()
{
    mStopEmission = false;
    mStopped = false;
    // An endless system has no emit window to restart, so its clock runs on.
    if (!mEndless)
        mTime = 0.0f;
}

// The step in which the emit time runs out is shortened to end with it; the step after
// it stops the emission.
float particle_system::LimitToEmitWindow(float dt)
{
    if (mEndless)
        return dt;
    const float emitTime = mDefinition.emitter.emitTime;
    // With an emit time of 2 and steps of 0.1, a time of 2.03 shortens the step to 0.07. At 2.13
    // the whole step lies past the end, so emission stops, and dt stays whole for the particles
    // still alive.
    if (dt + emitTime < mTime)
        mStopEmission = true;
    else if (mTime >= emitTime)
        dt -= mTime - emitTime;
    return dt;
}

void particle_system::Step(float dt, const SGxContext& context)
{
    // Once emission has stopped, the emitter's own position no longer moves either, but live
    // particles are still updated below.
    if (!mStopEmission) {
        mDisplacement = {mMotion.x * dt, mMotion.y * dt};
        mPosition = {mPosition.x + mDisplacement.x, mPosition.y + mDisplacement.y};
        // The moved position is set aside because emit reads mPosition. It is put back after
        // emission, so the node's place does not overwrite the path made by mMotion.
        const TVector2<float> moved = mPosition;
        const float depth = mDepth;
        // New particles are born where the node stands in the scene.
        mPosition = {context.mTransform.tx, context.mTransform.ty};
        mDepth = context.mTransform.tz;
        EmitFor(dt);
        mPosition = moved;
        mDepth = depth;
    }
    // Runs after emission, so new particles are aged and moved in the step of their birth, which
    // also sets their life fraction before they are drawn.
    UpdateParticles(dt);
}

void particle_system::EmitFor(float dt)
{
    const TVector2<float> centre = mDefinition.emitter.shape ? mDefinition.emitter.shape->get_centre()
                                                             : TVector2<float>();
    // Without a shape the centre is zero, and only the plain rate counts.
    const float rate = mDefinition.rate + mDefinition.squareDependentRate * centre.x * centre.y;
    const float owed = rate * dt + mRemainder;
    // Counts from huge rates reach the int limit: the sums are taken in 64 bits.
    int64_t n = CountFromFloat(owed);
    // The part not emitted carries over, so low rates still emit in time: 2 particles out of 2.5
    // owed leave 0.5. It is taken before the limits below, so what they add or cut is not carried.
    mRemainder = owed - float(n);
    // Tops up to the minimum: with 4 live, 2 due and a minimum of 10, n becomes 6. The maximum is
    // applied afterwards and wins if the two conflict.
    if (mDefinition.minParticles > 0 && mLive + n < mDefinition.minParticles)
        n = int64_t(mDefinition.minParticles) - mLive;
    // This turns negative when more particles live than the maximum allows. The check before emit
    // then skips emission, and the surplus dies off by age.
    if (mDefinition.maxParticles > 0 && mLive + n > mDefinition.maxParticles)
        n = int64_t(mDefinition.maxParticles) - mLive;
    n = std::min<int64_t>(n, kMaxLiveParticles - mLive);
    if (n > 0)
        emit(int(n), dt);
}

// Needs a count above 0, as the time is divided by it. EmitFor's limits are not applied here.
void particle_system::emit(int count, float seconds)
{
    mLive += count;
    // Spreads the ages over the step so that particles do not appear in bursts: 4 in 0.1 seconds
    // start at 0, 0.025, 0.05 and 0.075.
    const float step = seconds / float(count);
    float age = 0.0f;
    for (int i = 0; i < count; ++i) {
        particle* p = NewParticle();
        // Must come before PlaceParticle, which tints the colours and adds the jump offset set
        // here.
        InitParticle(*p);
        // A random way back along the emitter's movement fills the path of a fast emitter instead
        // of leaving clumps.
        const float back = RandomInRange(SpreadGenerator(), 0.0f, kTrailSpread);
        const TVector2<float> at{mPosition.x - back * mDisplacement.x, mPosition.y - back * mDisplacement.y};
        PlaceParticle(*p, at, age);
        // Appends before the head, which keeps emission order. In an empty list the head is its
        // own neighbour, so no special case is needed.
        p->prev = mHead.prev;
        p->next = &mHead;
        mHead.prev->next = p;
        mHead.prev = p;
        age += step;
    }
}

// Draws the particle's own values from the definition's ranges. It relies on the zeros from
// NewParticle, since fields of unused effects are not written.
void particle_system::InitParticle(particle& p) const
{
    const particle_system_definition& d = mDefinition;
    Color start = d.startColour.draw();
    Color end = d.endColour.draw();
    Color middle = d.middleColour.draw();
    float m = d.middlePoint.draw();
    // A middle point at the start leaves no first half. The middle colour becomes the start, and
    // the new middle is halfway to the end, so the fade is one even run and 1 / m stays finite.
    if (m - kMiddleEdge <= 0.0f) {
        start = middle;
        m = kHalf;
        middle = Lerp(start, end, kHalf);
    } else if (m + kMiddleEdge >= 1.0f) {
        // The mirrored case: the middle colour becomes the end, which keeps 1 / (1 - m) finite.
        end = middle;
        m = kHalf;
        middle = Lerp(start, end, kHalf);
    }
    p.startColour = particle_rgba::From(start);
    p.middleColour = particle_rgba::From(middle);
    p.endColour = particle_rgba::From(end);
    p.middle = m;
    p.invMiddle = 1.0f / m;
    p.invRest = 1.0f / (1.0f - m);

    const float speed = d.speed.draw();
    const TVector2<float> direction = d.direction.draw();
    p.motion = {direction.x * speed, direction.y * speed};
    p.normalAcc = d.normalAcc.draw();
    p.tangAcc = d.tangAcc.draw();
    p.startSize = d.size.draw();
    // The end size is a factor of the start size: size 2 with grow 0.5 ends at 1.
    p.endSize = d.grow.draw() * p.startSize;
    p.angle = minimal_angle(d.phase.draw());
    p.angularSpeed = d.rotationSpeed.draw();

    p.divAmplX = d.divergenceAmplX.draw();
    p.divAmplY = d.divergenceAmplY.draw();
    const float periodX = d.divergencePeriodX.draw();
    InitWobbleAxis(p.divAmplX, p.divFrequencyX, periodX);
    const float periodY = d.divergencePeriodY.draw();
    InitWobbleAxis(p.divAmplY, p.divFrequencyY, periodY);
    // Starts the sine part way through its cycle: period 2 and phase 0.25 give time 0.5, a quarter
    // turn, where the sine peaks.
    p.divTimeY = PhaseTime(periodY, d.divergencePhaseY);
    p.divTimeX = PhaseTime(periodX, d.divergencePhaseX);

    p.chaosAmplX = d.chaosAmplX.draw();
    p.chaosAmplY = d.chaosAmplY.draw();
    // Jumps need both amplitudes. Otherwise the period stays 0, and MoveParticle never calls Jump.
    if (p.chaosAmplX != 0.0f && p.chaosAmplY != 0.0f) {
        p.chaosPeriod = d.chaosPeriod.draw();
        if (p.chaosPeriod > 0.0f) {
            // A random start of the timer keeps particles born together from jumping together.
            p.chaosTimer = RandomInRange(SpreadGenerator(), 0.0f, p.chaosPeriod);
            p.chaosOffsetX = RandomInRange(SpreadGenerator(), -p.chaosAmplX, p.chaosAmplX);
            p.chaosOffsetY = RandomInRange(SpreadGenerator(), -p.chaosAmplY, p.chaosAmplY);
        }
    }

    p.animMode = d.animationMode;
    // Frame rate and fixed frame share storage, so only the one that the mode reads may be
    // written. Mode -1 follows the life fraction and needs neither.
    if (p.animMode != 0 && p.animMode != -1)
        p.frameRate = ClampFloat(0.0f, d.frameRate.draw(), std::numeric_limits<float>::max());
    else if (p.animMode == 0)
        p.fixedFrame = tesk::RandomNext() % mFrameCount;
}

void particle_system::PlaceParticle(particle& p, TVector2<float> at, float age) const
{
    p.age = age;
    p.invLife = 1.0f / std::max(mDefinition.life.draw(), kMinLife);
    const emitter_shape* shape = mDefinition.emitter.shape.get();
    // The same point serves for position and tint, so a particle takes the colour of the spot
    // where it is born.
    const TVector2<float> q = shape ? shape->random_point() : TVector2<float>();
    if (mDefinition.emitter.tintByEmitter && shape) {
        const Color c = shape->colour_at(q);
        // Opaque white would leave the colours as they are, so the tint is skipped.
        if (!(c == kOpaqueWhite)) {
            const ColorizeColorMultiply tint{c.r * kChannelScale, c.g * kChannelScale, c.b * kChannelScale,
                                             c.a * kChannelScale};
            p.startColour = particle_rgba::From(tint(p.startColour.ToColor()));
            p.middleColour = particle_rgba::From(tint(p.middleColour.ToColor()));
            p.endColour = particle_rgba::From(tint(p.endColour.ToColor()));
        }
    }
    p.position = q;
    p.origin = {0.0f, 0.0f};
    // Mode 0 fixes the particle in the scene, with the emitter's place at birth as its origin.
    // Other modes keep it relative to the emitter, with origin zero. MoveParticle measures radial
    // and tangential pull from this origin.
    if (mDefinition.emitter.motionInheritance == 0) {
        p.position = {q.x + at.x, q.y + at.y};
        p.origin = at;
    }
    // The first jump offset goes in now because Jump takes it out again before adding a new one.
    // Without this the particle would shift by the difference.
    p.position.x += p.chaosOffsetX + p.divOffsetX;
    p.position.y += p.chaosOffsetY + p.divOffsetY;
}

// Frees the particle, so p must not be used afterwards. The live count is left to the caller.
void particle_system::Unlink(particle* p)
{
    p->prev->next = p->next;
    p->next->prev = p->prev;
    FreeParticle(p);
}

} // namespace Ovek

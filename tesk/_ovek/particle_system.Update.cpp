// Ovek::particle_system: moving, ageing and removing the live particles.
#include "tesk/_ovek/particle_system.h"

#include "tesk/_ovek/ParticleMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Ovek {

namespace {

// Drag never takes more than this share of the motion in one step.
constexpr float kMaxDrag = 0.75f;

// In 64 bits: a file's region may reach past the int range.
bool InSpan(int64_t start, int64_t length, int64_t v)
{
    // The end is exclusive: start 10 with length 5 covers 10 to 14, and a length of zero or less
    // covers nothing.
    return start <= v && v < start + length;
}

bool InRegion(const Fendle::TRect<int>& region, TVector2<float> position)
{
    return InSpan(region.mX, region.mWidth, NearestInt(position.x)) &&
           InSpan(region.mY, region.mHeight, NearestInt(position.y));
}

// One wobble axis: the old offset out, the new one in.
void Wobble(float& position, float& offset, float& time, float frequency, float amplitude, float dt)
{
    // The offset is replaced rather than added up, so the wobble swings about the particle's path
    // and never drifts away from it.
    position -= offset;
    time += dt;
    offset = std::sin(time * frequency) * amplitude;
    position += offset;
}

// Makes at most one jump per step. The new offset replaces the old one, as in Wobble, so jumps do
// not add up.
void Jump(particle& p, float dt)
{
    p.chaosTimer += dt;
    if (p.chaosTimer <= p.chaosPeriod)
        return;
    // The surplus time is kept: a period of 0.5 and a timer of 0.6 leave 0.1 towards the next
    // jump.
    p.chaosTimer -= p.chaosPeriod;
    p.position.x -= p.chaosOffsetX;
    p.position.y -= p.chaosOffsetY;
    if (p.chaosAmplX > 0.0f)
        p.chaosOffsetX = RandomInRange(SpreadGenerator(), -p.chaosAmplX, p.chaosAmplX);
    if (p.chaosAmplY > 0.0f)
        p.chaosOffsetY = RandomInRange(SpreadGenerator(), -p.chaosAmplY, p.chaosAmplY);
    p.position.x += p.chaosOffsetX;
    p.position.y += p.chaosOffsetY;
}

} // namespace

void particle_system::UpdateParticles(float dt)
{
    particle_links* link = mHead.next;
    while (link != &mHead) {
        auto* p = static_cast<particle*>(link);
        // The next link is read first, because Unlink gives the particle's block back to the pool.
        link = link->next;
        p->age += dt;
        p->t = p->age * p->invLife;
        // Expired particles go before they are moved, so those that remain have a life fraction
        // below 1 when they are drawn.
        if (p->t >= 1.0f || (mDefinition.dieOnOffscreen && p->offscreen)) {
            Unlink(p);
            --mLive;
            continue;
        }
        MoveParticle(*p, dt);
    }
}

void particle_system::MoveParticle(particle& p, float dt) const
{
    const particle_forces& forces = mDefinition.forces;
    // Regions are tested against the position at the start of the step, and overlapping ones add
    // up.
    for (const sampled_force& force : forces.sampled) {
        if (InRegion(force.region, p.position)) {
            p.motion.x += dt * force.force.x;
            p.motion.y += dt * force.force.y;
        }
    }
    TVector2<float> d{p.position.x - p.origin.x, p.position.y - p.origin.y};
    const float length = d.Length();
    // At the origin itself the direction stays zero, which avoids a division by zero and leaves no
    // radial or tangential pull.
    if (length != 0.0f)
        d = {d.x / length, d.y / length};
    const TVector2<float> radial{d.x * p.normalAcc, d.y * p.normalAcc};
    // The outward direction turned by a quarter circle, so this part drives the particle round its
    // origin.
    const TVector2<float> tangential{-d.y * p.tangAcc, d.x * p.tangAcc};

    if (p.divAmplX != 0.0f)
        Wobble(p.position.x, p.divOffsetX, p.divTimeX, p.divFrequencyX, p.divAmplX, dt);
    if (p.divAmplY != 0.0f)
        Wobble(p.position.y, p.divOffsetY, p.divTimeY, p.divFrequencyY, p.divAmplY, dt);
    if (p.chaosPeriod > 0.0f)
        Jump(p, dt);
    p.animTime += dt;

    const TVector2<float> acceleration{forces.gravity.x + radial.x + tangential.x,
                                       forces.gravity.y + radial.y + tangential.y};
    // The share of motion lost grows with speed: dt 0.1, speed 100 and resistance 0.01 take 10
    // percent. The cap keeps a long step from reversing the motion.
    const float drag = std::min(dt * p.motion.Length() * forces.airResistance, kMaxDrag);
    p.motion = {p.motion.x + dt * acceleration.x - drag * p.motion.x,
                p.motion.y + dt * acceleration.y - drag * p.motion.y};
    // The position moves by the motion just updated, so forces already count in this step.
    p.position.x += dt * p.motion.x;
    p.position.y += dt * p.motion.y;
    // The arguments are x, then y, so motion along +y gives angle 0. Draw rotates by the negated
    // angle, which lays the cel's y axis along the motion.
    if (mDefinition.speedOriented)
        p.angle = std::atan2(p.motion.x, p.motion.y);
    else
        p.angle = minimal_angle(p.angle + dt * p.angularSpeed);
}

} // namespace Ovek

// Ovek::particle: the pool "Particles" and the blocks taken from it.
#include "tesk/_ovek/particle.h"

#include "tesk/core/TeskCommon.h"

#include <new>
#include <type_traits>

namespace Ovek {

namespace {

// Blocks per chunk: a chunk holds the particles of a few small effects.
constexpr size_t kParticlesPerChunk = 256;

static_assert(std::is_trivially_destructible_v<particle>, "pool blocks are returned without a destructor");

// Made by a static initialiser, before any particle system exists.
[[maybe_unused]] tesk::mem::ObjectPool& gParticlePoolMade = ParticlePool();

constexpr int kChannelMax = 255;

uint8_t ChannelByte(int value) { return static_cast<uint8_t>(ClampInt(0, value, kChannelMax)); }

} // namespace

particle_rgba particle_rgba::From(const Color& c)
{
    return particle_rgba{ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a)};
}

Color particle_colour_at(const particle& p)
{
    if (p.t <= p.middle)
        return Lerp(p.startColour.ToColor(), p.middleColour.ToColor(), p.t * p.invMiddle);
    return Lerp(p.middleColour.ToColor(), p.endColour.ToColor(), (p.t - p.middle) * p.invRest);
}

tesk::mem::ObjectPool& ParticlePool()
{
    static tesk::mem::ObjectPool pool(sizeof(particle), kParticlesPerChunk, "Particles");
    return pool;
}

particle* NewParticle()
{
    // Value-initialised: every field 0, the links pointing at the particle itself.
    return ::new (ParticlePool().Alloc()) particle();
}

void FreeParticle(particle* p) noexcept
{
    ParticlePool().Free(p);
}

} // namespace Ovek

// Ovek::emitter_ring: the geometry of the elliptic and rectangular emitters, an inner box and a ring around it.
#include "tesk/_ovek/emitter_ring.h"

#include "tesk/_ovek/ParticleMath.h"

namespace Ovek {

namespace {

float PushOutward(float a, float inner)
{
    return a < 0.0f ? a - inner : a + inner;
}

} // namespace

emitter_ring::emitter_ring(float width, float height, float ratio)
{
    float hw = width * 0.5f;
    float hh = height * 0.5f;
    inner_x = hw * ratio;
    inner_y = hh * ratio;
    ring_x = hw - hw * ratio;
    ring_y = hh - hh * ratio;
}

TVector2<float> emitter_ring::frame_point() const
{
    float a = RandomInRange(ParticleGenerator(), -ring_x, ring_x);
    float b = RandomInRange(ParticleGenerator(), -ring_y, ring_y);
    return {PushOutward(a, inner_x), PushOutward(b, inner_y)};
}

} // namespace Ovek

// Ovek::ellipse_random: the sampling rule of the ellipse emitter.
#include "tesk/_ovek/ellipse_random.h"

#include "tesk/_ovek/ParticleMath.h"

#include <cmath>

namespace Ovek {

namespace {

// A full turn, 2*pi in single precision.
constexpr float kTwoPi = 6.2831855f;

} // namespace

// The radius is linear in t, so points gather towards the inner edge of the ring.
TVector2<float> ellipse_random::random_point() const
{
    float theta = RandomInRange(ParticleGenerator(), 0.0f, kTwoPi);
    float t = ParticleGenerator().NextFloat();
    return {std::cos(theta) * (ring.ring_x * t + ring.inner_x),
            (t * ring.ring_y + ring.inner_y) * std::sin(theta)};
}

} // namespace Ovek

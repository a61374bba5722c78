// Ovek::direction_spread: a unit direction turned by a random angle within a spread.
#include "tesk/_ovek/direction_spread.h"

#include "tesk/_ovek/ParticleMath.h"
#include "tesk/core/TeskCommon.h"

#include <cmath>

namespace Ovek {

namespace {

// pi in single precision: the widest spread, a full turn either way.
constexpr float kPi = 3.1415927f;

} // namespace

direction_spread::direction_spread(TVector2<float> vector, float spread)
    : mDirection(vector), mSpread(ClampFloat(0.0f, WrapAngle(spread), kPi))
{
    float length = vector.Length();
    if (length != 0.0f)
        mDirection = {vector.x / length, vector.y / length};
}

TVector2<float> direction_spread::draw() const
{
    float a = RandomInRange(ParticleGenerator(), -mSpread, mSpread);
    float s = std::sin(a);
    float c = std::cos(a);
    return {s * mDirection.y + c * mDirection.x, c * mDirection.y - s * mDirection.x};
}

} // namespace Ovek

// The particles' random sources and small helpers: rotation, minimal angle, whole-number wrap, counts.
#include "tesk/_ovek/ParticleMath.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace Ovek {

namespace {

// Start states of the two program-wide particle generators; neither is reseeded by the engine.
constexpr uint32_t kParticleSeed = 7;
constexpr uint32_t kSpreadSeed = 3521121566u;

// The period of angles, 2*pi rounded to single precision.
constexpr float kTwoPi = 6.2831855f;
// Angles up to this size are reduced by whole turns one at a time.
constexpr float kStepLimit = 64.0f * kTwoPi;

} // namespace

tesk::Random& ParticleGenerator()
{
    static tesk::Random generator(kParticleSeed);
    return generator;
}

tesk::Random& SpreadGenerator()
{
    static tesk::Random generator(kSpreadSeed);
    return generator;
}

TVector2<float> rotate_vector(TVector2<float> v, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    return {c * v.x - s * v.y, c * v.y + s * v.x};
}

float minimal_angle(float angle)
{
    // Far from 0 the steps below would be countless, or (once 2pi is below the float's
    // resolution) would not move the angle at all: such angles are first brought near 0.
    if (std::isfinite(angle) && std::fabs(angle) > kStepLimit)
        angle = float(std::remainder(double(angle), double(kTwoPi)));
    // Each step strictly shrinks the absolute value, so both loops end.
    while (std::fabs(angle + kTwoPi) < std::fabs(angle))
        angle += kTwoPi;
    while (std::fabs(angle - kTwoPi) < std::fabs(angle))
        angle -= kTwoPi;
    return angle;
}

int NearestInt(float value)
{
    if (std::isnan(value))
        return 0;
    // Default rounding mode: to nearest, ties to even.
    double rounded = std::nearbyint(double(value));
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int(rounded);
}

int TruncInt(float value)
{
    if (std::isnan(value))
        return 0;
    double whole = std::trunc(double(value));
    if (whole >= double(INT_MAX))
        return INT_MAX;
    if (whole <= double(INT_MIN))
        return INT_MIN;
    return int(whole);
}

int CountFromFloat(float value)
{
    int n = NearestInt(value);
    return n < 0 ? 0 : n;
}

} // namespace Ovek

int WrapInt(int lo, int v, int hi)
{
    int64_t period = int64_t(hi) - int64_t(lo);
    if (period <= 0)
        return lo;
    int64_t offset = (int64_t(v) - int64_t(lo)) % period;
    if (offset < 0)
        offset += period;
    return int(int64_t(lo) + offset);
}

// Ovek::value_range: a float drawn uniformly around a value, within its mutation.
#include "tesk/_ovek/value_range.h"

#include "tesk/_ovek/ParticleMath.h"
#include "tesk/core/TeskCommon.h"

namespace Ovek {

namespace {

// The smallest mutation: a range always has some spread, so particles never come out identical.
constexpr float kMinMutation = 0.001f;

} // namespace

value_range::value_range(float value, float mutation)
{
    float m = mutation < kMinMutation ? kMinMutation : mutation;
    mBase = value - m;
    mSpan = 2.0f * m;
}

value_range value_range::from_unit_interval(float value, float mutation)
{
    float m = mutation < kMinMutation ? kMinMutation : mutation;
    float low = ClampFloat(0.0f, value - m, 1.0f);
    float high = ClampFloat(0.0f, m + value, 1.0f);
    return value_range((low + high) / 2.0f, (high - low) / 2.0f);
}

float value_range::draw() const
{
    return mBase + ParticleGenerator().NextFloat() * mSpan;
}

} // namespace Ovek

// Ovek::value_range: a float drawn uniformly around a value, within its mutation.
#pragma once

namespace Ovek {

class value_range {
public:
    value_range() = default;
    // [value - m, value + m] with m = mutation, at least 0.001.
    value_range(float value, float mutation);
    // Like the above, with the interval first clamped into [0, 1].
    static value_range from_unit_interval(float value, float mutation);

    // base + NextFloat * span on the particle generator.
    float draw() const;

    float base() const { return mBase; }
    float span() const { return mSpan; }

private:
    float mBase = 0.0f;
    float mSpan = 0.0f;
};

} // namespace Ovek

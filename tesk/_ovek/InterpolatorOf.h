// Ovek::InterpolatorOf<T, U>: turns key times and stored values into the value at a time.
#pragma once

namespace Ovek {

// One per animation: implementations cache the segment used last.
template <class T, class U>
class InterpolatorOf {
public:
    virtual ~InterpolatorOf() = default;
    // flags are the animation's (bits 0 and 1 are kept here); count is at least 2.
    virtual void interpolate(int& flags, int count, float x, const float* times, const U* values,
                             T* target) = 0;
    // Forgets the cached segment.
    virtual void reset() = 0;
};

} // namespace Ovek

// Ovek::TInterpolator: the blending policy between neighbouring keys and the step policy.
#pragma once

#include "tesk/_ovek/AnimaKeyFramedBase.h"
#include "tesk/_ovek/FrameToFrame.h"
#include "tesk/_ovek/InterpolatorOf.h"
#include "tesk/core/Color.h"
#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

namespace Ovek {

// The value between two keys at the parameter b (0 at the first, 1 at the second); each
// product is a single-precision float before the sum.
inline void KeyBlend(float v0, float v1, float b, float* out) { *out = (1 - b) * v0 + b * v1; }
inline void KeyBlend(const Color& v0, const Color& v1, float b, Color* out) { *out = Lerp(v0, v1, b); }
inline void KeyBlend(const TVector2<float>& v0, const TVector2<float>& v1, float b, TVector2<float>* out)
{
    const float keep = 1 - b;
    out->x = v0.x * keep + v1.x * b;
    out->y = v0.y * keep + v1.y * b;
}
inline void KeyBlend(const Vector3& v0, const Vector3& v1, float b, Vector3* out)
{
    const float keep = 1 - b;
    out->x = v0.x * keep + v1.x * b;
    out->y = v0.y * keep + v1.y * b;
    out->z = v0.z * keep + v1.z * b;
}
inline void KeyBlend(int v0, int v1, float b, FrameToFrame* out) { *out = FrameToFrame(v0, v1, b); }

// The segment i (keys i and i + 1) that holds x, searched from the cached one. Times before
// the first key stay in segment 0, times at or after the last key in the last segment.
inline int FindKeySegment(int i, int& flags, int count, float x, const float* t)
{
    constexpr int kMoved = AnimaKeyFramedBase::kSpanStale | AnimaKeyFramedBase::kSegmentChanged;
    if (x >= t[i]) {
        while (i + 2 < count && x >= t[i + 1]) {
            ++i;
            flags |= kMoved;
        }
        return i;
    }
    while (i > 0) {
        --i;
        flags |= kMoved;
        if (x >= t[i])
            break;
    }
    return i;
}

// Blends the two keys around x.
struct CubicInterpolator
{
    int segment = 0;
    float inverseSpan = 0;

    template <class T, class U>
    void interpolate(int& flags, int count, float x, const float* t, const U* v, T* target)
    {
        flags &= ~AnimaKeyFramedBase::kSegmentChanged;
        const int i = segment = FindKeySegment(segment, flags, count, x, t);
        if (flags & AnimaKeyFramedBase::kSpanStale) {
            const float span = t[i + 1] - t[i];
            inverseSpan = span > 0 ? 1 / span : 0;
            flags &= ~AnimaKeyFramedBase::kSpanStale;
        }
        float b = (x - t[i]) * inverseSpan;
        // Two keys at one time are a jump: from that time on the later key holds.
        if (inverseSpan == 0 && x >= t[i + 1])
            b = 1;
        if (flags & AnimaKeyFramedBase::kQube)
            b = b * (2 * b) * (1.5f - b);
        KeyBlend(v[i], v[i + 1], b, target);
    }
};

// A step function: the value of the key at or before x.
struct InterpolatorBase
{
    int segment = 0;

    template <class T, class U>
    void interpolate(int& flags, int count, float x, const float* t, const U* v, T* target)
    {
        segment = FindKeySegment(segment, flags, count, x, t);
        *target = v[segment];
    }
};

template <class T, class U, class Policy>
class TInterpolator : public InterpolatorOf<T, U> {
public:
    void interpolate(int& flags, int count, float x, const float* times, const U* values,
                     T* target) override
    {
        mPolicy.interpolate(flags, count, x, times, values, target);
    }
    void reset() override { mPolicy.segment = 0; }

private:
    Policy mPolicy;
};

} // namespace Ovek

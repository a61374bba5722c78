// Text and number utilities: clamps, extremes, powers of two, wrap-around.
#include "tesk/core/TeskCommon.h"

#include <cmath>
#include <utility>

namespace {

// The period of WrapAngle: 2*pi rounded to single precision.
constexpr float kTwoPi = 6.2831855f;

template <class T>
T MedianOfThree(T a, T b, T c)
{
    if (a > b)
        std::swap(a, b);
    if (b > c)
        b = c;
    return a > b ? a : b;
}

} // namespace

int ClampInt(int a, int b, int c)
{
    return MedianOfThree(a, b, c);
}

float ClampFloat(float a, float b, float c)
{
    return MedianOfThree(a, b, c);
}

float MaxFloat(float a, float b)
{
    return tesk::Max(a, b);
}

uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

float WrapAngle(float radians)
{
    if (radians >= kTwoPi)
        return std::fmod(radians, kTwoPi);
    if (radians < 0.0f) {
        radians = std::fmod(radians, kTwoPi);
        if (radians < 0.0f)
            radians += kTwoPi;
    }
    return radians;
}

float WrapFloat(float min, float value, float max)
{
    float range = max - min;
    if (!(range > 0.0f))
        return min;
    float offset = std::fmod(value - min, range);
    if (offset < 0.0f)
        offset += range;
    // A tiny negative offset raised by the range can round up to the range itself.
    float result = min + offset;
    return result < max ? result : min;
}

namespace tesk {

int MinInt(int a, int b)
{
    return Min(a, b);
}

} // namespace tesk

// Small free functions of the whole engine: text and numbers, clamps, wrap-around.
#pragma once

#include <cstdint>

// The median of three values: called as (low, value, high) it clamps value into
// [low, high], and the order of the three does not matter.
int ClampInt(int a, int b, int c);
float ClampFloat(float a, float b, float c);
float MaxFloat(float a, float b);

// The smallest power of two >= n for n >= 1; 0 for 0.
uint32_t NextPowerOfTwo(uint32_t n);
// The angle in [0, 2*pi).
float WrapAngle(float radians);
// The value moved into [min, max) by whole periods; min when the range is empty.
float WrapFloat(float min, float value, float max);

namespace tesk {

template <class T>
constexpr T Max(T a, T b) { return a < b ? b : a; }
template <class T>
constexpr T Min(T a, T b) { return b < a ? b : a; }
int MinInt(int a, int b);

} // namespace tesk

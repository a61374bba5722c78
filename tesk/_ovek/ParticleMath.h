// The particles' random sources and small helpers: rotation, minimal angle, whole-number wrap, counts.
#pragma once

#include "tesk/core/Random.h"
#include "tesk/core/TVector2.h"

namespace Ovek {

// The generator every particle range and emitter shape draws from (state 7 at start).
tesk::Random& ParticleGenerator();
// The generator for the spread of new particles along the emitter's motion and for chaotic jumps.
tesk::Random& SpreadGenerator();

TVector2<float> rotate_vector(TVector2<float> v, float angle);
// a + k*2pi of smallest absolute value, k whole; the result lies in [-pi, pi].
float minimal_angle(float angle);

// The nearest integer, ties to even; values beyond the int range saturate, NaN gives 0.
int NearestInt(float value);
// The integer part (towards zero); values beyond the int range saturate, NaN gives 0.
int TruncInt(float value);
// A particle count from a float: the nearest integer, at least 0.
int CountFromFloat(float value);

} // namespace Ovek

// v moved into [lo, hi) by whole periods of hi - lo; lo when the range is empty.
int WrapInt(int lo, int v, int hi);

// Rotation2D: a turn kept as the (cos, sin) pair of its angle.
#pragma once

#include "tesk/core/TVector2.h"

#include <cmath>

struct Rotation2D
{
    float c = 1;
    float s = 0;

    Rotation2D() = default;
    Rotation2D(float cosine, float sine) : c(cosine), s(sine) {}
    static Rotation2D FromAngle(float radians) { return Rotation2D(std::cos(radians), std::sin(radians)); }

    // Turns v towards the y axis by the angle: (x cos - y sin, x sin + y cos).
    TVector2<float> Apply(const TVector2<float>& v) const { return TVector2<float>(v.x * c - v.y * s, v.x * s + v.y * c); }
};

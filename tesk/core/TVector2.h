// The 2D point or vector of content files, scenes and scripts: x then y.
#pragma once

#include <cmath>

template <class T>
struct TVector2
{
    T x = 0;
    T y = 0;

    constexpr TVector2() = default;
    constexpr TVector2(T ax, T ay) : x(ax), y(ay) {}

    // The unit vector (cos a, sin a) of an angle in radians.
    void SetFromAngle(T a)
    {
        x = std::cos(a);
        y = std::sin(a);
    }

    T Length() const { return std::sqrt(x * x + y * y); }

    friend constexpr bool operator==(const TVector2&, const TVector2&) = default;
};

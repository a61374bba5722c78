// The integer or float point (x, y) of content files, widgets and scripts.
#pragma once

namespace Fendle {

template <class T>
struct TPoint
{
    T x = 0;
    T y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(T px, T py) : x(px), y(py) {}

    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

} // namespace Fendle

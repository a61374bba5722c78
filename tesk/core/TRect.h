// The integer rectangle (x, y, width, height) of widgets, content files and scripts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Fendle {

template <class T>
struct TRect
{
    T mX = 0;
    T mY = 0;
    T mWidth = 0;
    T mHeight = 0;

    constexpr TRect() = default;
    constexpr TRect(T x, T y, T width, T height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // Integer edges past the int range saturate at its limits.
    constexpr T Right() const { return SaturatedSum(mX, mWidth); }
    constexpr T Bottom() const { return SaturatedSum(mY, mHeight); }

    static constexpr T SaturatedSum(T a, T b)
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(int64_t)) {
            return T(std::clamp<int64_t>(int64_t(a) + b, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        } else {
            return a + b;
        }
    }

    // Left and top edges inside, right and bottom edges outside.
    // Integer edges are summed in 64 bits: rectangles from files may lie near the int limits.
    constexpr bool Contains(T x, T y) const
    {
        if constexpr (std::is_integral_v<T>) {
            return x >= mX && int64_t(x) < int64_t(mX) + mWidth && y >= mY &&
                   int64_t(y) < int64_t(mY) + mHeight;
        } else {
            return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
        }
    }

    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The common part of two rectangles. Rectangles that only touch give a rectangle of
// zero width or height on the shared edge; disjoint ones give (0, 0, 0, 0).
template <class T>
constexpr TRect<T> Intersection(const TRect<T>& a, const TRect<T>& b)
{
    T left = std::max(a.mX, b.mX);
    T top = std::max(a.mY, b.mY);
    T right = std::min(a.Right(), b.Right());
    T bottom = std::min(a.Bottom(), b.Bottom());
    // Sizes taken in 64 bits: edges at opposite int limits are further apart than an int.
    if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(int64_t)) {
        const int64_t width = int64_t(right) - left;
        const int64_t height = int64_t(bottom) - top;
        if (width >= 0 && height >= 0)
            return TRect<T>(left, top, T(std::min<int64_t>(width, std::numeric_limits<T>::max())),
                            T(std::min<int64_t>(height, std::numeric_limits<T>::max())));
    } else if (right - left >= 0 && bottom - top >= 0) {
        return TRect<T>(left, top, right - left, bottom - top);
    }
    return TRect<T>();
}

} // namespace Fendle

// The 3D point of scene nodes and game objects: x, y and a depth used for sorting.
#pragma once

struct Vector3
{
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

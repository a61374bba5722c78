// The engine's one 2D transform record: a projective 3x3 map plus a carried depth.
#pragma once

#include "tesk/core/TVector2.h"
#include "tesk/core/Vector3.h"

// The 2x2 linear part [[m00, m01], [m10, m11]] acting on column vectors.
struct Matrix2x2
{
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;

    // M := M * diag(sx, sy): the scale acts on a point before the old matrix.
    void Scale(const TVector2<float>& s);
    // M := M * [[c, -s], [s, c]] for a rotation handed over as (cos, sin).
    void Rotate(const TVector2<float>& cs);
    Matrix2x2 Multiply(const Matrix2x2& other) const;
    // Fails (and leaves the matrix unchanged) when |det| < 1e-10.
    bool Invert();
};

struct Transform2D
{
    // Kind bits: which terms the transform may hold, so inversion can take the short road.
    enum : int { KindScale = 1, KindRotation = 2, KindProjective = 4, KindGeneral = 3, KindQuad = 7 };

    int kind = 0;
    Matrix2x2 m;
    float p0 = 0, p1 = 0, p2 = 1;
    float tx = 0, ty = 0, tz = 0;

    Transform2D() = default;
    explicit Transform2D(const Vector3& t) : tx(t.x), ty(t.y), tz(t.z) {}

    static Transform2D Identity() { return Transform2D(); }
    static Transform2D FromPoint(const TVector2<float>& p);
    static Transform2D FromScale(const Vector3& t, const TVector2<float>& s);
    static Transform2D FromRotation(const Vector3& t, const TVector2<float>& cs);
    // The projective map of the unit square onto the quad:
    // (0,0) -> p0, (0,1) -> p1, (1,1) -> p2, (1,0) -> p3.
    static Transform2D FromQuad(const TVector2<float>& q0, const TVector2<float>& q1,
                                const TVector2<float>& q2, const TVector2<float>& q3);

    // The transform that applies a first and b second.
    static Transform2D Compose(const Transform2D& a, const Transform2D& b);

    TVector2<float> Apply(const TVector2<float>& p) const;
    TVector2<float> Apply(float x, float y) const { return Apply(TVector2<float>(x, y)); }
    Vector3 ApplyToVector3(const Vector3& v) const;

    // Replaces the transform by its inverse; false when singular (fields then not meaningful).
    bool Invert();
};

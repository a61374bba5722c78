// 2D transforms: construction, composition, mapping and inversion.
#include "tesk/render/Transform2D.h"

#include <cmath>

namespace {
// Below these the linear part (or the projective divisor) counts as singular.
constexpr float kMinDeterminant = 1e-10f;
// Compared with squared values, so it amounts to a magnitude of 1e-10 and works for either sign.
constexpr float kMinSquaredW = 1e-20f;
// A quad whose opposite-side sums differ by less than this is a parallelogram.
constexpr float kParallelogramEpsilon = 1e-10f;
}

// Multiplies by columns: the first column scales with x and the second with y, as fits a scale
// applied before the old matrix.
void Matrix2x2::Scale(const TVector2<float>& s)
{
    m00 *= s.x;
    m01 *= s.y;
    m10 *= s.x;
    m11 *= s.y;
}

void Matrix2x2::Rotate(const TVector2<float>& cs)
{
    Matrix2x2 r;
    r.m00 = cs.x;
    r.m01 = -cs.y;
    r.m10 = cs.y;
    r.m11 = cs.x;
    *this = Multiply(r);
}

// Row by column product for column vectors: the result applies o first and this matrix second.
Matrix2x2 Matrix2x2::Multiply(const Matrix2x2& o) const
{
    Matrix2x2 r;
    r.m00 = m00 * o.m00 + m01 * o.m10;
    r.m01 = m00 * o.m01 + m01 * o.m11;
    r.m10 = m10 * o.m00 + m11 * o.m10;
    r.m11 = m10 * o.m01 + m11 * o.m11;
    return r;
}

bool Matrix2x2::Invert()
{
    const float a = m00 * m11;
    const float b = m01 * m10;
    const float det = a - b;
    if (std::fabs(det) < kMinDeterminant)
        return false;
    const float i = 1.0f / det;
    // The copy is needed because m00 is overwritten first, yet its old value goes into m11 last.
    const Matrix2x2 old = *this;
    m00 = old.m11 * i;
    m01 = -old.m01 * i;
    m10 = -old.m10 * i;
    m11 = old.m00 * i;
    return true;
}

Transform2D Transform2D::FromPoint(const TVector2<float>& p)
{
    return Transform2D(Vector3(p.x, p.y, 0));
}

Transform2D Transform2D::FromScale(const Vector3& t, const TVector2<float>& s)
{
    Transform2D r(t);
    r.kind = KindScale;
    r.m.m00 = s.x;
    r.m.m11 = s.y;
    return r;
}

// The pair must have unit length, because Invert undoes this kind by transposing the matrix.
Transform2D Transform2D::FromRotation(const Vector3& t, const TVector2<float>& cs)
{
    Transform2D r(t);
    r.kind = KindRotation;
    r.m.m00 = cs.x;
    r.m.m01 = -cs.y;
    r.m.m10 = cs.y;
    r.m.m11 = cs.x;
    return r;
}

Transform2D Transform2D::FromQuad(const TVector2<float>& q0, const TVector2<float>& q1,
                                  const TVector2<float>& q2, const TVector2<float>& q3)
{
    Transform2D r(Vector3(q0.x, q0.y, 0));
    r.kind = KindGeneral;
    // The columns are the quad's edges leaving q0: towards q3 for x and towards q1 for y. For a
    // parallelogram that is already the whole map.
    r.m.m00 = q3.x - q0.x;
    r.m.m10 = q3.y - q0.y;
    r.m.m01 = q1.x - q0.x;
    r.m.m11 = q1.y - q0.y;

    // This is how far q2 lies from the corner a parallelogram would have. The test uses its
    // squared length, so offsets up to about 1e-5 count as none.
    const float sx = q0.x - q3.x + q2.x - q1.x;
    const float sy = q0.y - q3.y + q2.y - q1.y;
    if (sx * sx + sy * sy <= kParallelogramEpsilon)
        return r;

    r.kind = KindQuad;
    const float dx1 = q3.x - q2.x, dy1 = q3.y - q2.y;
    const float dx2 = q1.x - q2.x, dy2 = q1.y - q2.y;
    const float den = dx1 * dy2 - dx2 * dy1;
    if (den * den < kMinSquaredW) {
        // Degenerate quad: the map collapses everything; callers get it as it is.
        r.m = Matrix2x2{0, 0, 0, 0};
        r.p2 = 0;
        r.tx = r.ty = 0;
        return r;
    }
    // Solves for the divisor terms that bring (1,1) onto q2. For corners (0,0), (1,2), (3,2),
    // (4,0) this gives g = 0 and h = 1; the point (1,1) then maps to (6,4) with divisor 2, which
    // is (3,2).
    const float g = (sx * dy2 - sy * dx2) / den;
    const float h = (sy * dx1 - sx * dy1) / den;
    r.p0 = g;
    r.p1 = h;
    r.m.m00 = g * q3.x + (q3.x - q0.x);
    r.m.m10 = g * q3.y + (q3.y - q0.y);
    r.m.m01 = h * q1.x + (q1.x - q0.x);
    r.m.m11 = h * q1.y + (q1.y - q0.y);
    return r;
}

// This is the 3x3 product b * a. Moving by 10 and then scaling by 2 gives tx = 20, so x = 1 lands
// on 22.
Transform2D Transform2D::Compose(const Transform2D& a, const Transform2D& b)
{
    Transform2D r;
    r.m.m00 = b.m.m00 * a.m.m00 + b.m.m01 * a.m.m10 + b.tx * a.p0;
    r.m.m01 = b.m.m00 * a.m.m01 + b.m.m01 * a.m.m11 + b.tx * a.p1;
    r.tx = b.m.m00 * a.tx + b.m.m01 * a.ty + b.tx * a.p2;
    r.m.m10 = b.m.m10 * a.m.m00 + b.m.m11 * a.m.m10 + b.ty * a.p0;
    r.m.m11 = b.m.m10 * a.m.m01 + b.m.m11 * a.m.m11 + b.ty * a.p1;
    r.ty = b.m.m10 * a.tx + b.m.m11 * a.ty + b.ty * a.p2;
    r.p0 = b.p0 * a.m.m00 + b.p1 * a.m.m10 + b.p2 * a.p0;
    r.p1 = b.p0 * a.m.m01 + b.p1 * a.m.m11 + b.p2 * a.p1;
    r.p2 = b.p0 * a.tx + b.p1 * a.ty + b.p2 * a.p2;
    // The bits add up: scale with rotation gives KindGeneral, so Invert uses the full 2x2 inverse,
    // while two rotations stay a rotation and can still be transposed.
    r.kind = a.kind | b.kind;
    r.tz = 0;  // depths are carried, never combined
    return r;
}

TVector2<float> Transform2D::Apply(const TVector2<float>& p) const
{
    const float x = m.m00 * p.x + m.m01 * p.y + tx;
    const float y = m.m10 * p.x + m.m11 * p.y + ty;
    if (!(kind & KindProjective))
        return {x, y};
    const float w = p0 * p.x + p1 * p.y + p2;
    return {x / w, y / w};
}

Vector3 Transform2D::ApplyToVector3(const Vector3& v) const
{
    const TVector2<float> p = Apply(v.x, v.y);
    return Vector3(p.x, p.y, v.z + tz);
}

bool Transform2D::Invert()
{
    if (kind == 0) {
        tx = -tx;
        ty = -ty;
        tz = -tz;
        return true;
    }
    if (kind == KindScale) {
        if (m.m00 == 0 || m.m11 == 0)
            return false;
        // With x' = sx * x + tx the inverse is x'/sx - tx/sx: a scale of 2 with offset 6 becomes
        // 0.5 and -3. The old factors are saved because the offsets need them after the matrix has
        // changed.
        const float sx = m.m00, sy = m.m11;
        m.m00 = 1.0f / sx;
        m.m11 = 1.0f / sy;
        tx = -tx / sx;
        ty = -ty / sy;
        return true;
    }
    if (kind == KindRotation || kind == KindGeneral) {
        if (kind == KindRotation) {
            const float t = m.m01;
            m.m01 = m.m10;
            m.m10 = t;
        } else if (!m.Invert()) {
            return false;
        }
        // The new offset is the old one passed through the inverted matrix and negated. Both old
        // parts are kept, since ty still needs the old tx.
        const float x = tx, y = ty;
        tx = -(m.m00 * x + m.m01 * y);
        ty = -(m.m10 * x + m.m11 * y);
        return true;
    }

    // Projective: the exact inverse of the 3x3 matrix.
    Matrix2x2 n = m;
    // Block inversion starts from the inverse of the 2x2 part, so a singular 2x2 part is refused.
    if (!n.Invert())
        return false;
    const float ax = n.m00 * tx + n.m01 * ty;
    const float ay = n.m10 * tx + n.m11 * ty;
    const float q0 = p0 * n.m00 + p1 * n.m10;
    const float q1 = p0 * n.m01 + p1 * n.m11;
    // The negated remainder of p2 once the linear part is eliminated, which is why the new p2 is
    // -k.
    const float w = p0 * ax + p1 * ay - p2;
    if (w * w < kMinSquaredW)
        return false;
    const float k = 1.0f / w;
    p0 = k * q0;
    p1 = k * q1;
    p2 = -k;
    // Uses the new p0 and p1, so these lines must follow their assignment.
    m.m00 = n.m00 - ax * p0;
    m.m01 = n.m01 - ax * p1;
    m.m10 = n.m10 - ay * p0;
    m.m11 = n.m11 - ay * p1;
    tx = k * ax;
    ty = k * ay;
    return true;
}

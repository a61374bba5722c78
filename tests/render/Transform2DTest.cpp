// Composition order, mapping, quads and the inversion thresholds of Transform2D.
#include "tesk/render/Transform2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V2 = TVector2<float>;

// Checks 2D transforms by mapping points and comparing the results within a tolerance, mostly
// through this helper. The kind bits decide which parts of a transform take effect, so the same
// fields can map a point differently under another kind. Composition runs its first operand first,
// and inversion works in place and reports failure through its return value. Quad maps join these
// pieces: one takes the unit square to four corners, and its inverse leads back.
void ExpectNear(V2 got, V2 want, float eps = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

// With the quad bit set, (3, 4) is divided by 3 + 1, giving (0.75, 1). Without it p0 is ignored.
TEST(Transform2D, ProjectiveRowIsUsedOnlyWithItsKindBit)
{
    Transform2D t;
    t.kind = Transform2D::KindGeneral;
    t.p0 = 1;  // would divide by x + 1 if it were used
    ExpectNear(t.Apply(3, 4), V2(3, 4));
    t.kind = Transform2D::KindQuad;
    ExpectNear(t.Apply(3, 4), V2(0.75f, 1.0f));
}

// Two moves give the same sum in either order, so the scale case below is what fixes the order:
// (1, 1) becomes (2, 2), then (12, 2). Moving first would give (22, 2). Composing also drops
// depth, so tz is 0 and not 12.
TEST(Transform2D, ComposeAppliesFirstOperandFirst)
{
    const Transform2D a = Transform2D(Vector3(1, 2, 5));
    const Transform2D b = Transform2D(Vector3(10, 20, 7));
    const Transform2D ab = Transform2D::Compose(a, b);
    EXPECT_EQ(ab.kind, 0);
    EXPECT_EQ(ab.tz, 0.0f);
    ExpectNear(ab.Apply(0, 0), V2(11, 22));

    const Transform2D scaleThenMove =
        Transform2D::Compose(Transform2D::FromScale(Vector3(), V2(2, 2)), Transform2D::FromPoint(V2(10, 0)));
    ExpectNear(scaleThenMove.Apply(1, 1), V2(12, 2));
    EXPECT_EQ(scaleThenMove.kind, Transform2D::KindScale);
}

TEST(Transform2D, ApplyToVector3AddsDepth)
{
    const Transform2D t(Vector3(1, 1, 3));
    const Vector3 v = t.ApplyToVector3(Vector3(2, 2, 4));
    EXPECT_EQ(v, Vector3(3, 3, 7));
}

TEST(Transform2D, InvertByKind)
{
    Transform2D move(Vector3(3, 4, 5));
    ASSERT_TRUE(move.Invert());
    EXPECT_EQ(move.tx, -3.0f);
    EXPECT_EQ(move.ty, -4.0f);
    EXPECT_EQ(move.tz, -5.0f);

    Transform2D rot = Transform2D::FromRotation(Vector3(10, 0, 0), V2(0, 1));
    ASSERT_TRUE(rot.Invert());
    // (10, 0) is where the rotation puts the origin, so the inverse must bring it back to (0, 0).
    ExpectNear(rot.Apply(10, 0), V2(0, 0));

    Transform2D scale = Transform2D::FromScale(Vector3(4, 6, 0), V2(2, 3));
    ASSERT_TRUE(scale.Invert());
    ExpectNear(scale.Apply(4 + 2 * 5, 6 + 3 * 7), V2(5, 7));
    // A zero scale on one axis collapses the plane to a line, which cannot be undone.
    Transform2D flat = Transform2D::FromScale(Vector3(), V2(0, 3));
    EXPECT_FALSE(flat.Invert());

    // A general 2x2 part composed of scale and rotation inverts exactly.
    Transform2D general = Transform2D::Compose(Transform2D::FromScale(Vector3(), V2(2, 0.5f)),
                                               Transform2D::FromRotation(Vector3(3, -2, 0), V2(0.6f, 0.8f)));
    const V2 p(7, -3);
    Transform2D inverse = general;
    ASSERT_TRUE(inverse.Invert());
    ExpectNear(inverse.Apply(general.Apply(p)), p);
}

// The determinant here is simply m00, so the two cases lie on either side of the limit. A refused
// matrix must keep its m00.
TEST(Transform2D, DeterminantThreshold)
{
    struct Case { float det; bool ok; };
    for (Case c : {Case{5e-11f, false}, Case{2e-10f, true}}) {
        Matrix2x2 m{c.det, 0, 0, 1};
        const Matrix2x2 before = m;
        EXPECT_EQ(m.Invert(), c.ok) << c.det;
        if (!c.ok) {
            EXPECT_EQ(m.m00, before.m00);
        }
    }
}

// Corners go round as (0,0), (0,1), (1,1), (1,0). When q0 - q1 + q2 - q3 is zero the quad is a
// parallelogram and needs no projective row, as for the unit square. For the trapezoid the x sum
// is 0 - 10 + 90 - 100 = -20, so it does.
TEST(Transform2D, QuadMaps)
{
    const Transform2D square = Transform2D::FromQuad(V2(0, 0), V2(0, 1), V2(1, 1), V2(1, 0));
    EXPECT_EQ(square.kind, Transform2D::KindGeneral);
    ExpectNear(square.Apply(0.25f, 0.75f), V2(0.25f, 0.75f));

    const V2 q[4] = {V2(0, 0), V2(10, 100), V2(90, 100), V2(100, 0)};
    const Transform2D trapezoid = Transform2D::FromQuad(q[0], q[1], q[2], q[3]);
    EXPECT_EQ(trapezoid.kind, Transform2D::KindQuad);
    const V2 corners[4] = {V2(0, 0), V2(0, 1), V2(1, 1), V2(1, 0)};
    for (int i = 0; i < 4; ++i)
        ExpectNear(trapezoid.Apply(corners[i]), q[i], 1e-3f);

    // Quad to quad: invert one map and compose it with the other.
    Transform2D back = trapezoid;
    ASSERT_TRUE(back.Invert());
    for (int i = 0; i < 4; ++i)
        ExpectNear(back.Apply(q[i]), corners[i], 1e-4f);

    // All four points lie on one line, so no map exists; the result is a quad kind with zeroed
    // terms.
    const Transform2D line = Transform2D::FromQuad(V2(0, 0), V2(1, 0), V2(5, 0), V2(2, 0));
    EXPECT_EQ(line.kind, Transform2D::KindQuad);
    EXPECT_EQ(line.m.m00, 0.0f);
    EXPECT_EQ(line.p2, 0.0f);
    EXPECT_EQ(line.tx, 0.0f);
}

TEST(Transform2D, ProjectiveInversionFailsWhenWVanishes)
{
    // The default 2x2 part is the identity and could be inverted, so the refusal comes from w
    // alone.
    Transform2D t;
    t.kind = Transform2D::KindQuad;
    t.p2 = 0;  // w = p0*a.x + p1*a.y - p2 = 0 with the zero translation
    EXPECT_FALSE(t.Invert());
}

// The scale stays with the rows: 2 multiplies the first and 3 the second. Swapping the calls would
// exchange the factors of the two sine terms.
TEST(Matrix2x2, ScaleThenRotate)
{
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    Matrix2x2 m;
    m.Scale(V2(2, 3));
    m.Rotate(V2(c, s));
    EXPECT_NEAR(m.m00, 2 * c, 1e-6f);
    EXPECT_NEAR(m.m01, -2 * s, 1e-6f);
    EXPECT_NEAR(m.m10, 3 * s, 1e-6f);
    EXPECT_NEAR(m.m11, 3 * c, 1e-6f);
}

}  // namespace

// Collision shapes: bounds of rotated shapes, edges of the hit test, reading and its errors.
#include "GameObjects/ObjCollision.h"
#include "ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace {

// AddRect and AddEllipse take radians, while the angle attribute in the XML is in degrees.
constexpr float kDeg = ObjCollision::kDegreesToRadians;

// Loads one Collision element the way a level would, with "hall.door" as the owner named in error
// messages. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
ObjCollisionPtr Read(const std::string& xml)
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("hall\\gameobjects.xml"));
    EXPECT_TRUE(ar.enterNextSection());
    ObjCollisionPtr shape(new ObjCollision());
    EXPECT_TRUE(shape->Load(ar, "hall.door"));
    return shape;
}

TEST(ObjCollisionTest, BoundsOfRotatedShapes)
{
    // The last two numbers of a rectangle are its size, 2 larger than the shape's extent. The
    // turned square reaches 7.07 from its centre, so it starts 7 to the left and is 14.14 + 2, cut
    // to 16, wide. The upright 20x10 gives 22x12.
    const struct {
        const char* what;
        bool ellipse;
        int w;
        int h;
        float degrees;
        Fendle::TRect<int32_t> bounds;
    } cases[] = {
        {"square 10x10 at 45 degrees", false, 10, 10, 45.0f, {100 - 7, 50 - 7, 16, 16}},
        {"upright rectangle", false, 20, 10, 0.0f, {90, 45, 22, 12}},
        {"ellipse 10x4 at 90 degrees", true, 10, 4, 90.0f, {100 - 2, 50 - 5, 6, 12}},
    };
    for (const auto& c : cases) {
        ObjCollision shape;
        // Both calls take full widths and heights, but the ellipse wants its angle before the size
        // and the rectangle after it.
        if (c.ellipse)
            shape.AddEllipse({100, 50}, c.degrees * kDeg, float(c.w), float(c.h));
        else
            shape.AddRect(100, 50, c.w, c.h, c.degrees * kDeg);
        EXPECT_EQ(shape.Bounds(), c.bounds) << c.what;
    }

    ObjCollision both;
    both.AddRect(10, 10, 10, 10, 0.0f);
    both.AddEllipse({40, 20}, 0.0f, 10.0f, 10.0f);
    // The boxes are {5, 5, 12, 12} and {35, 15, 12, 12}. Their right and bottom ends are 47 and
    // 27, which leaves 42 and 22 from the common corner at 5.
    EXPECT_EQ(both.Bounds(), Fendle::TRect<int32_t>(5, 5, 42, 22)) << "the union of the two boxes";
}

TEST(ObjCollisionTest, HitTestEdgesAndRotatedCorners)
{
    ObjCollision diamond;  // 10x10 square turned 45 degrees about (100, 50)
    diamond.AddRect(100, 50, 10, 10, 45.0f * kDeg);
    ObjCollision odd;  // width 5 about x 10: stored from left 8
    odd.AddRect(10, 10, 5, 5, 0.0f);
    ObjCollision oval;  // 20x10 upright ellipse about (50, 50)
    oval.AddEllipse({50, 50}, 0.0f, 20.0f, 10.0f);

    // In the diamond a point is inside when its x and y distances add up to less than 7.07: (94,
    // 44) gives 12, (106, 50) gives 6. For the oval, (60, 50) lies exactly on the outline, and
    // (59, 54) gives 0.81 + 0.64 = 1.45, above the limit of 1.
    const struct {
        const char* what;
        const ObjCollision& shape;
        int x;
        int y;
        bool hit;
    } cases[] = {
        {"diamond centre", diamond, 100, 50, true},
        {"diamond: corner of its box, outside the turned square", diamond, 94, 44, false},
        {"diamond: inside near the tip", diamond, 106, 50, true},
        {"odd width: centre", odd, 10, 10, true},
        {"odd width: left edge of the rectangle is outside", odd, 8, 10, false},
        {"odd width: just inside the left edge", odd, 9, 10, true},
        {"ellipse outline counts", oval, 60, 50, true},
        {"ellipse: box corner misses", oval, 59, 54, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shape.HitTest(c.x, c.y), c.hit) << c.what;
    // Half of 5 is cut to 2 in whole numbers, so the left edge is 10 - 2 = 8.
    EXPECT_EQ(odd.Rects()[0].left, 8);
}

TEST(ObjCollisionTest, TheBoundsTakeTheirLeftAndTopEdges)
{
    ObjCollision shape;
    shape.AddEllipse({10, 10}, 0.0f, 5.0f, 5.0f);  // radius 2.5: bounds {8, 8, 7, 7}
    ASSERT_EQ(shape.Bounds(), Fendle::TRect<int32_t>(8, 8, 7, 7));
    // The point is 2 from the centre, within the radius of 2.5, so only the treatment of the
    // bounds' edge can decide the result.
    EXPECT_TRUE(shape.HitTest(8, 10)) << "left edge of the bounds, inside the ellipse";
    EXPECT_TRUE(shape.HitTest(10, 8)) << "top edge";
    EXPECT_FALSE(shape.HitTest(7, 10)) << "left of the bounds";

    ObjCollision empty;
    EXPECT_EQ(empty.Bounds(), Fendle::TRect<int32_t>(-1, -1, -1, -1));
    // An empty shape reports -1 for all four bounds; even the point at that corner must not count
    // as a hit.
    EXPECT_FALSE(empty.HitTest(-1, -1));
}

TEST(ObjCollisionTest, ReadsShapesAndDeclaredRectangle)
{
    objtest::ErrorWatch watch;
    // Turned by 90 degrees, the 20x10 rectangle covers x 95 to 105 and y 90 to 110. The Note
    // element is no shape and is passed over without an error.
    ObjCollisionPtr shape = Read(R"(<Collision z="-3.5" rect="0 0 40 40">
        <CollisionRect center="100 100" wh="20 10" angle="90"/>
        <Note/>
        <CollisionEllipse center="10 10" wh="6.5 4"/>
    </Collision>)");
    EXPECT_TRUE(shape->DepthGiven());
    EXPECT_FLOAT_EQ(shape->Depth(), -3.5f);
    ASSERT_EQ(shape->Rects().size(), 1u);
    ASSERT_EQ(shape->Ellipses().size(), 1u);
    EXPECT_FLOAT_EQ(shape->Ellipses()[0].rx, 3.25f);
    EXPECT_EQ(shape->GetRect(), shape->Bounds()) << "a declared rect at x 0 is ignored";
    EXPECT_TRUE(shape->HitTest(100, 108)) << "the turned rectangle stands upright";
    EXPECT_FALSE(shape->HitTest(108, 100));
    EXPECT_TRUE(objtest::Errors().empty());

    // A declared rectangle changes only GetRect. Bounds and HitTest work from the added shapes,
    // and here there are none.
    ObjCollisionPtr declared = Read(R"(<Collision rect="5 6 70 80"/>)");
    EXPECT_EQ(declared->Bounds(), Fendle::TRect<int32_t>(-1, -1, -1, -1));
    EXPECT_EQ(declared->GetRect(), Fendle::TRect<int32_t>(5, 6, 70, 80));
    EXPECT_FALSE(declared->HitTest(10, 10)) << "a declared rectangle alone is never hit";
    EXPECT_FALSE(declared->HitTest(-1, -1));
    EXPECT_FALSE(declared->DepthGiven());
}

TEST(ObjCollisionTest, AShapeWithoutCentreOrSizeIsAContentErrorAndStillAdded)
{
    objtest::ErrorWatch watch;
    // The rectangle has no centre and the ellipse has a size that cannot be read. The ellipse
    // stands on the third line of this text, which is the line number the second message gives.
    ObjCollisionPtr shape = Read(R"(<Collision>
        <CollisionRect wh="20 10"/>
        <CollisionEllipse center="1 2" wh="x y"/>
    </Collision>)");
    // A size that is no numbers is told once, by the archive with its text, not a second time
    // as a broken shape.
    EXPECT_EQ(objtest::Errors(),
              (std::vector<std::string>{"hall.door: wrong Collision (CollisionRect)",
                                        "hall/gameobjects.xml, line 3: \"x y\" in attribute \"wh\" of "
                                        "\"CollisionEllipse\" is not a number"}));
    EXPECT_EQ(shape->Rects().size(), 1u);
    EXPECT_EQ(shape->Ellipses().size(), 1u);
}

} // namespace

// Tests of the emitter shapes: choice by name, the points each shape gives, resizing, cloning
// and the mask emitter's weighting and colours.
#include "tesk/_ovek/ParticleMath.h"
#include "tesk/_ovek/ellipse_random.h"
#include "tesk/_ovek/emitter_shape.h"
#include "tesk/_ovek/emitter_shape_t.h"
#include "tesk/_ovek/mask_random.h"
#include "tesk/_ovek/rectangle_random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Ovek;

namespace {

using Ellipse = emitter_shape_t<ellipse_random>;
using Rectangle = emitter_shape_t<rectangle_random>;
using Mask = emitter_shape_t<mask_random>;

// SetUp puts the shared generator back to this seed, so the counted shares of points below come
// out the same on every run, whichever tests ran before.
constexpr uint32_t kTestSeed = 4242;
constexpr int kPoints = 2000;
constexpr float kEps = 1e-4f;

// A 32-bit mask whose pixel at (x, y) is given by a function.
template <class F>
boost::intrusive_ptr<Fendle::MemoryImage> MakeMask(int width, int height, F pixel)
{
    // Each pixel is written as one 32-bit value with alpha in the top byte and blue in the lowest,
    // so 0xFF000000 | 5 reads back as Color(0, 0, 5, 255). Rows follow each other with no padding:
    // pixel (2, 1) of a 3 wide mask is bits[5].
    auto image = Fendle::MemoryImage::Create(width, height, Fendle::Image::PFxRGBA);
    auto* bits = static_cast<uint32_t*>(image->GetBits());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = pixel(x, y);
    return image;
}

// Takes full sizes, while the shapes give points around (0, 0) that reach half of them: w = 100
// means x from -50 to 50. The ratio is the inner size over the outer one. Leaving out the mask
// gives a "mask" shape with a null image.
boost::intrusive_ptr<emitter_shape> Make(const char* type, float w, float h, float ratio,
                                         boost::intrusive_ptr<Fendle::MemoryImage> mask = nullptr)
{
    emitter_shape_params params;
    params.width = w;
    params.height = h;
    params.ratio = ratio;
    params.mask = std::move(mask);
    return create_emitter_shape(type, params);
}

class EmitterShape : public ::testing::Test {
protected:
    void SetUp() override { ParticleGenerator().Seed(kTestSeed); }
};

TEST_F(EmitterShape, NamesChooseShapesExactly)
{
    struct Case
    {
        // Matching is by exact case, and a name that matches neither "ellipse" nor "mask" falls
        // back to the rectangle.
        const char* name;
        int kind;  // 0 rectangle, 1 ellipse, 2 mask
    } cases[] = {{"ellipse", 1}, {"mask", 2},  {"rectangle", 0}, {"Ellipse", 0},
                 {"", 0},        {"MASK", 0}, {"circle", 0}};
    for (const Case& c : cases) {
        auto shape = Make(c.name, 10, 10, 0);
        EXPECT_EQ(shape->RefCount(), 1);
        // A shape that is neither ellipse nor mask counts as 0 here, so the last check of the loop
        // must still prove that it really is a rectangle.
        int kind = dynamic_cast<Ellipse*>(shape.get()) ? 1 : dynamic_cast<Mask*>(shape.get()) ? 2 : 0;
        EXPECT_EQ(kind, c.kind) << '"' << c.name << '"';
        EXPECT_TRUE(kind != 0 || dynamic_cast<Rectangle*>(shape.get()));
    }
}

TEST_F(EmitterShape, CentreIsTheOuterHalfSizeWhateverTheRatio)
{
    for (const char* type : {"ellipse", "rectangle", "mask"})
        for (float ratio : {0.0f, 0.5f, 1.0f}) {
            auto centre = Make(type, 40, 20, ratio)->get_centre();
            EXPECT_NEAR(centre.x, 20.0f, kEps) << type << " " << ratio;
            EXPECT_NEAR(centre.y, 10.0f, kEps) << type << " " << ratio;
        }
}

// Points of a rectangle frame: every coordinate between the inner and outer half sizes, and
// all four corner blocks reached.
void ExpectFramePoints(const emitter_shape& shape, float halfW, float halfH, float ratio)
{
    // Indexed by sign: x >= 0 adds 1 and y >= 0 adds 2, so (30, -20) counts in corners[1] and
    // (-30, 20) in corners[2].
    int corners[4] = {};
    for (int i = 0; i < kPoints; ++i) {
        TVector2<float> p = shape.random_point();
        // Both coordinates must clear the inner half size, not just one. For 100 by 50 at ratio
        // 0.5, |x| lies in 25 to 50 and |y| in 12.5 to 25, so the strips between the corner blocks
        // get no points.
        ASSERT_GE(std::fabs(p.x), halfW * ratio - kEps);
        ASSERT_LE(std::fabs(p.x), halfW + kEps);
        ASSERT_GE(std::fabs(p.y), halfH * ratio - kEps);
        ASSERT_LE(std::fabs(p.y), halfH + kEps);
        ++corners[(p.x < 0 ? 0 : 1) + (p.y < 0 ? 0 : 2)];
    }
    // An even split of 2000 points is 500 a corner; more than 250 is asked for, which leaves room
    // for chance.
    for (int n : corners)
        EXPECT_GT(n, kPoints / 8);
}

TEST_F(EmitterShape, RectanglePointsFillTheCornerBlocksOutsideTheInnerBox)
{
    ExpectFramePoints(*Make("rectangle", 100, 50, 0.5f), 50, 25, 0.5f);
    // With ratio 0 the inner box vanishes and the four blocks meet, so points may fall anywhere in
    // the rectangle.
    ExpectFramePoints(*Make("rectangle", 100, 50, 0.0f), 50, 25, 0.0f);
    EXPECT_EQ(Make("rectangle", 100, 50, 0.5f)->colour_at({3, 4}), kOpaqueWhite);
}

TEST_F(EmitterShape, EllipsePointsLieInTheRingAndGatherInward)
{
    auto shape = Make("ellipse", 100, 50, 0.5f);
    int innerHalf = 0;
    for (int i = 0; i < kPoints; ++i) {
        TVector2<float> p = shape->random_point();
        // Dividing by the half sizes 50 and 25 turns the ellipse into a unit circle, so the ring
        // runs from r = 0.5 to r = 1 in every direction.
        float r = std::sqrt((p.x / 50) * (p.x / 50) + (p.y / 25) * (p.y / 25));
        ASSERT_GE(r, 0.5f - kEps);
        ASSERT_LE(r, 1.0f + kEps);
        // 0.75 is the middle radius of the ring from 0.5 to 1.
        innerHalf += r < 0.75f;
    }
    // The radius is uniform in t, so half the points sit in the inner half of the ring.
    EXPECT_NEAR(innerHalf, kPoints / 2, kPoints / 10);
    EXPECT_EQ(shape->colour_at({0, 0}), kOpaqueWhite);
}

TEST_F(EmitterShape, ResizeKeepsTheRatioAndCloneIsIndependent)
{
    auto shape = Make("rectangle", 100, 50, 0.5f);
    // Cloned before the resize, so the copy must keep the old half sizes (50, 25) while the
    // original moves to (100, 50).
    auto copy = shape->clone();
    EXPECT_EQ(copy->RefCount(), 1);
    shape->resize({200, 100});
    EXPECT_EQ(shape->get_centre(), TVector2<float>(100, 50));
    ExpectFramePoints(*shape, 100, 50, 0.5f);
    EXPECT_EQ(copy->get_centre(), TVector2<float>(50, 25));
    ExpectFramePoints(*copy, 50, 25, 0.5f);
}

// Generator steps one mask point takes: two per candidate.
int StepsOfOnePoint(const emitter_shape& shape)
{
    // A separate generator started at the shared state, so that counting steps does not disturb
    // the shared one. The shared generator itself still moves on by the one point drawn.
    tesk::Random probe(ParticleGenerator().State());
    // The comma operator draws the point first and reads the state afterwards; the other order
    // would give the state before the draw.
    uint32_t after = (shape.random_point(), ParticleGenerator().State());
    // Steps the copy until it reaches the state the shape left behind. The limit of 64 ends the
    // search when the states never meet, and -1 then fails the caller's comparison.
    for (int steps = 1; steps <= 64; ++steps) {
        probe.Next();
        if (probe.State() == after)
            return steps;
    }
    return -1;
}

TEST_F(EmitterShape, MaskDrawsFourCandidatesWhenOpaqueAndTenWhenTransparent)
{
    // Uniform masks make the count independent of where the candidates fall: 4 candidates take 8
    // steps and 10 take 20.
    auto opaque = Make("mask", 40, 40, 0, MakeMask(4, 4, [](int, int) { return 0xFF102030u; }));
    auto clear = Make("mask", 40, 40, 0, MakeMask(4, 4, [](int, int) { return 0x00FFFFFFu; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(StepsOfOnePoint(*opaque), 8);
        EXPECT_EQ(StepsOfOnePoint(*clear), 20);
    }
    // All equally transparent: the first candidate wins.
    tesk::Random reference(ParticleGenerator().State());
    // x must be drawn before y to replay the shape's own order. The range is half of the 40 wide
    // emitter.
    float x = RandomInRange(reference, -20, 20);
    float y = RandomInRange(reference, -20, 20);
    EXPECT_EQ(clear->random_point(), TVector2<float>(x, y));
}

// Extreme sizes and ratios from content map points far outside the mask: they land on its
// edge pixels.
TEST_F(EmitterShape, ExtremeMaskEmittersStayOnTheMask)
{
    // Blue holds the pixel's column, so 0 and 3 are the left and right edges of the 4 wide mask
    // and 1 or 2 would mean an inner pixel.
    auto mask = MakeMask(4, 4, [](int x, int) { return 0xFF000000u | uint32_t(x); });
    for (float ratio : {1e30f, -1e30f, 1e9f}) {
        auto shape = Make("mask", 100, 100, ratio, mask);
        for (int i = 0; i < 50; ++i) {
            const uint8_t blue = shape->colour_at(shape->random_point()).b;
            EXPECT_TRUE(blue == 0 || blue == 3) << ratio;
        }
    }
}

TEST_F(EmitterShape, MaskFavoursItsOpaquePart)
{
    // Left half opaque red, right half transparent.
    auto shape = Make("mask", 100, 100, 0, MakeMask(8, 8, [](int x, int) {
                          // Opaque red has alpha 255, while the other half is blue with alpha 0,
                          // so alpha alone tells which half a point landed on.
                          return x < 4 ? 0xFFFF0000u : 0x000000FFu;
                      }));
    // At 0.57^10, about 0.0036, some 7 of the 2000 points are expected here; the limit of 40
    // leaves room for chance.
    int transparent = 0;
    for (int i = 0; i < kPoints; ++i)
        transparent += shape->colour_at(shape->random_point()).a == 0;
    // About 0.57^10 of the points: all ten candidates transparent.
    EXPECT_LT(transparent, kPoints / 50);
}

TEST_F(EmitterShape, MaskColourMapsTheEmitterBoxOntoTheWholeMask)
{
    // Each pixel's blue is its own index y * 3 + x, so the colour read back names the pixel that
    // was hit.
    auto mask = MakeMask(3, 3, [](int x, int y) { return 0xFF000000u | uint32_t(y * 3 + x); });
    // Cleared so that the check after the loop shows that reading colours does not mark the image
    // as changed.
    mask->SetFlags(0);
    auto shape = Make("mask", 30, 30, 0, mask);
    struct Case
    {
        // The box from -15 to 15 spans the whole mask: its centre is pixel 4 and its corner (15,
        // -15) is pixel 2. Points outside are clamped on each axis, so (1000, 0) becomes column 2
        // of row 1, pixel 5.
        TVector2<float> point;
        int index;
    } cases[] = {{{0, 0}, 4}, {{-15, -15}, 0}, {{15, 15}, 8}, {{15, -15}, 2},
                 {{1000, 0}, 5}, {{-1000, 1000}, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(shape->colour_at(c.point), Color(0, 0, c.index, 255))
            << c.point.x << "," << c.point.y;
    EXPECT_EQ(mask->GetFlags() & Fendle::Image::kChanged, 0u);

    // Clones and resized shapes keep the mask.
    auto copy = shape->clone();
    copy->resize({60, 60});
    EXPECT_EQ(copy->colour_at({30, 30}), Color(0, 0, 8, 255));
    shape.reset();
    EXPECT_EQ(copy->colour_at({-30, -30}), Color(0, 0, 0, 255));
}

TEST_F(EmitterShape, MaskWithoutPixelsActsAsAPlainRectangle)
{
    // A luminance image is treated like a null mask: colours are opaque white, and the ratio
    // shapes a rectangle frame.
    auto lum = Fendle::MemoryImage::Create(4, 4, Fendle::Image::PFxLUM);
    for (auto mask : {boost::intrusive_ptr<Fendle::MemoryImage>(), lum}) {
        auto shape = Make("mask", 100, 50, 0.5f, mask);
        EXPECT_EQ(shape->colour_at({0, 0}), kOpaqueWhite);
        ExpectFramePoints(*shape, 50, 25, 0.5f);
    }
}

TEST_F(EmitterShape, ZeroSizeMaskEmitterSamplesTheMiddle)
{
    // With no width or height every candidate is (0, 0), and mapping the empty box must still give
    // a valid pixel, the middle one at index 4.
    auto shape = Make("mask", 0, 0, 0, MakeMask(3, 3, [](int x, int y) {
                          return 0xFF000000u | uint32_t(y * 3 + x);
                      }));
    EXPECT_EQ(shape->random_point(), TVector2<float>(0, 0));
    EXPECT_EQ(shape->colour_at({0, 0}), Color(0, 0, 4, 255));
}

} // namespace

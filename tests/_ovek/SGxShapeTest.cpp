// Shape nodes: rectangle alignment, ellipse points, batched fans and outlines; the text walks.
#include "SceneDrawSupport.h"

#include "tesk/_fendle/StringTable.h"
#include "tesk/_ovek/SGxEllipse.h"
#include "tesk/_ovek/SGxLink.h"
#include "tesk/_ovek/SGxRect.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxTextChangeVisitor.h"
#include "tesk/_ovek/SGxTextSTVisitor.h"
#include "tesk/_ovek/SGxVecGroup.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Ovek;
using scenetest::RecordingRender;

namespace {

// For shapes of exactly four points, such as a rectangle or an ellipse of detail 1; the buffer has
// no room for more.
std::vector<TVector2<float>> Corners(const SGxPrim2d& shape)
{
    tesk::TriVertex v[4];
    EXPECT_EQ(shape.buildVertices(v, 0, 4), 4);
    return {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[2].x, v[2].y}, {v[3].x, v[3].y}};
}

TEST(SGxRect, AlignmentPlacesTheRectangle)
{
    const Fendle::TRect<int> rect(10, 20, 100, 50);
    using V = TVector2<float>;
    struct Case
    {
        int flags;
        std::vector<V> corners;
    };
    // The rectangle is x, y, width, height. Flags 0 centre it on (10, 20): x runs from 10 - 50 =
    // -40 to 60 and y from 20 - 25 = -5 to 45. Flags 5 start it at (10, 20), and 2 | 4 end it at x
    // = 10, so it begins at 10 - 100 = -90. Corners go down the near side first, then across and
    // back up.
    const Case cases[] = {
        {0, {V(-40, -5), V(-40, 45), V(60, 45), V(60, -5)}},
        {5, {V(10, 20), V(10, 70), V(110, 70), V(110, 20)}},
        {2 | 4, {V(-90, 20), V(-90, 70), V(10, 70), V(10, 20)}},
    };
    for (const Case& c : cases) {
        SGxRect shape(rect, 0xFFFFFFFFu, c.flags, 0);
        EXPECT_EQ(Corners(shape), c.corners) << c.flags;
        // The closed bit is set by the rectangle itself, since none of the cases relies on passing
        // it.
        EXPECT_EQ(shape.flags() & SGxPrim2d::kClosed, SGxPrim2d::kClosed);
    }
}

TEST(SGxEllipse, PointsGoRoundFromTheXAxis)
{
    // Detail 1 yields four points, a quarter turn apart, at (10 cos, 5 sin) of each angle.
    SGxEllipse ellipse(TVector2<float>(10, 5), 1, 0xFF000000u, 0);
    ASSERT_EQ(ellipse.vertexCount(), 4);
    const auto points = Corners(ellipse);
    const float expected[4][2] = {{10, 0}, {0, 5}, {-10, 0}, {0, -5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(points[k].x, expected[k][0], 1e-5) << k;
        EXPECT_NEAR(points[k].y, expected[k][1], 1e-5) << k;
    }
    // One element is the smallest legal array; a request for zero points must return 0.
    tesk::TriVertex none[1];
    EXPECT_EQ(ellipse.buildVertices(none, 0, 0), 0);
}

// 400 points are drawn as two overlapping batches, and the outline closes on the first point.
TEST(SGxPrim2d, LargeShapesDrawInJoinedBatches)
{
    RecordingRender render;
    SGxEllipse ellipse(TVector2<float>(100, 50), 100, 0xFF00FF00u, 0xFFFF0000u);
    const SGxContext context(Fendle::TRect<int>(0, 0, -1, -1), nullptr, Vector3(300, 200, 0), kOpaqueWhite);
    ellipse.render(render, context);
    // Each batch submits its fill and then its outline, so the outline is painted over its own
    // fill. The indices below depend on this order.
    ASSERT_EQ(render.submissions.size(), 4u);
    const auto& fill1 = render.submissions[0];
    const auto& line1 = render.submissions[1];
    const auto& fill2 = render.submissions[2];
    const auto& line2 = render.submissions[3];
    EXPECT_EQ(fill1.code, 0x25u);
    EXPECT_EQ(line1.code, 0x12u);
    // A full batch has 256 points, and the fan adds its anchor in front.
    EXPECT_EQ(fill1.vertices.size(), 257u);
    EXPECT_EQ(line1.vertices.size(), 256u);
    // The second batch repeats point 255 and runs to 399, which is 145 points. The fan adds its
    // anchor and the outline adds the closing first point, so both come to 146.
    EXPECT_EQ(fill2.vertices.size(), 146u);
    EXPECT_EQ(line2.vertices.size(), 146u);
    // The ellipse takes its outline colour before its fill colour. SGxRect is the other way round,
    // with the fill before the flags and the outline last.
    EXPECT_EQ(fill1.color, Color(255, 0, 0, 255));
    EXPECT_EQ(line1.color, Color(0, 255, 0, 255));
    // The second batch starts at the first batch's last point; the fan keeps its anchor.
    EXPECT_NEAR(line2.vertices[0].x, line1.vertices[255].x, 1e-3);
    EXPECT_EQ(fill2.vertices[0].x, fill1.vertices[0].x);
    EXPECT_EQ(line2.vertices.back().x, line1.vertices[0].x);
    EXPECT_EQ(line2.vertices.back().y, line1.vertices[0].y);
    // The first point, (100, 0), is moved by the context's position (300, 200).
    EXPECT_EQ(line1.At(0), TVector2<float>(400, 200));
    // Drawing must leave the renderer's colour and transform stack as it found them.
    EXPECT_EQ(render.mColor, kOpaqueWhite);
    EXPECT_EQ(render.TransformTop(), -1);
}

TEST(SGxPrim2d, ColoursUnderTheContext)
{
    RecordingRender render;
    const SGxContext half(Fendle::TRect<int>(0, 0, -1, -1), nullptr, Vector3(), Color(255, 255, 255, 128));
    // Fill only: white at alpha 128 under alpha 128 gives alpha 64.
    SGxRect(Fendle::TRect<int>(0, 0, 10, 10), 0x80FFFFFFu, 0, 0).render(render, half);
    // The outline colour is fully transparent, so no line is submitted.
    ASSERT_EQ(render.submissions.size(), 1u);
    EXPECT_EQ(render.submissions[0].color, Color(255, 255, 255, 64));
    // Four corners plus the fan's anchor.
    EXPECT_EQ(render.submissions[0].vertices.size(), 5u);
    // Both colours transparent after the context: nothing.
    render.submissions.clear();
    const SGxContext clear(Fendle::TRect<int>(0, 0, -1, -1), nullptr, Vector3(), Color(255, 255, 255, 0));
    SGxRect(Fendle::TRect<int>(0, 0, 10, 10), 0xFFFFFFFFu, 0, 0xFFFFFFFFu).render(render, clear);
    // This one is drawn under the half transparent context, so its colours would show. It stays
    // empty because detail 0 gives it no points.
    SGxEllipse(TVector2<float>(1, 1), 0, 0xFFFFFFFFu, 0xFFFFFFFFu).render(render, half);
    EXPECT_TRUE(render.submissions.empty());
    // An outlined rectangle closes on its first corner.
    SGxRect(Fendle::TRect<int>(0, 0, 10, 10), 0, 5, 0xFFFFFFFFu).render(render, half);
    // The zero fill colour is skipped here, which leaves the outline alone: four corners and the
    // first one again.
    ASSERT_EQ(render.submissions.size(), 1u);
    EXPECT_EQ(render.submissions[0].vertices.size(), 5u);
    EXPECT_EQ(render.submissions[0].vertices[4].x, render.submissions[0].vertices[0].x);
    // Rectangles from scene files near the int limit keep their far corner past it.
    render.submissions.clear();
    SGxRect(Fendle::TRect<int>(2147483000, -2147483000, 1000, -1000), 0xFFFFFFFFu, 0, 0).render(render, half);
    ASSERT_EQ(render.submissions.size(), 1u);
    float right = 0, top = 0;
    for (const auto& v : render.submissions[0].vertices) {
        right = std::max(right, v.x);
        top = std::min(top, v.y);
    }
    // Flags 0 centre the shape, so its right edge is 2147483000 + 500. Floats of this size are 128
    // apart, and the half width is large enough to survive the rounding. Adding x and the full
    // width as int would give 2147484000, above the limit of 2147483647.
    EXPECT_GT(right, 2147483000.0f);
    EXPECT_LT(top, -2147483000.0f);
}

TEST(SGxTextVisitors, ReplaceEveryTextBelow)
{
    boost::intrusive_ptr<SGxVecGroup> root(new SGxVecGroup);
    boost::intrusive_ptr<SGxText> a(new SGxText(nstd::string("HELLO"), 5));
    boost::intrusive_ptr<SGxText> b(new SGxText(nstd::string("missing"), 5));
    root->addChild(a.get());
    // The second text sits behind a link inside the group, so the visitors have to descend through
    // both to reach it.
    root->addChild(new SGxLink(b.get()));

    // Without a table the visitor must leave the texts untouched.
    SGxTextSTVisitor noTable(nullptr, nstd::string("STR_COMMON"));
    root->accept(noTable);
    EXPECT_EQ(a->text(), nstd::string("HELLO"));

    boost::intrusive_ptr<StringTable> table(new StringTable);
    // The text comes first and the key second. The node's current text serves as the key, and
    // HELLO finds hello, so case does not matter.
    table->Add(nstd::string("Good day"), nstd::string("hello"));
    table->Finish();
    SGxTextSTVisitor lookup(table.get(), nstd::string("STR_COMMON"));
    root->accept(lookup);
    EXPECT_EQ(a->text(), nstd::string("Good day"));
    // An unknown key gets whatever the table returns for it, so the test asks the table instead of
    // fixing a string.
    EXPECT_EQ(b->text(), table->GetString(nstd::string("missing")));

    SGxTextChangeVisitor change(nstd::string("same"));
    root->accept(change);
    EXPECT_EQ(a->text(), nstd::string("same"));
    EXPECT_EQ(b->text(), nstd::string("same"));
}

} // namespace

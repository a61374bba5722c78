// Tests of hit-test shapes (reading, containment, ids, boxes) and of the point test through
// positioned, scaled, turned and hidden subtrees.
#include "SceneDrawSupport.h"

#include "tesk/_ovek/DrawSortVisitor.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxPointTestVisitor.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/core/VfsSectionScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace Ovek;
using P = TVector2<float>;

namespace {

// Reads the shapes of a "BVs" element into the node; returns the node unreferenced.
SGxBVs* LoadShapes(SGxBVs* node, const std::string& xml)
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("scene.xml"));
    VFS::SectionScope scope(ar, "BVs");
    EXPECT_TRUE(node->shapes().load(ar));
    return node;
}

boost::intrusive_ptr<SGxBVs> Shapes(const std::string& xml) { return LoadShapes(new SGxBVs, xml); }

struct HitCase
{
    const char* xml;
    P point;
    int id;
};

TEST(SGxBVs, ShapesHoldTheirPointsBordersIncluded)
{
    const HitCase cases[] = {
        // The axis-aligned square (5, 15)-(15, 25), with and without a quarter turn.
        {"<BVs><Rect>10 20 5 5</Rect></BVs>", {5, 15}, 1},
        {"<BVs><Rect>10 20 5 5</Rect></BVs>", {15, 25}, 1},
        {"<BVs><Rect>10 20 5 5</Rect></BVs>", {15.01f, 20}, 0},
        {"<BVs><Rect>10 20 5 5 90d</Rect></BVs>", {14.99f, 24.99f}, 1},
        {"<BVs><Rect>10 20 5 5 90d</Rect></BVs>", {15.2f, 20}, 0},
        // A long thin rectangle turned by 45 degrees.
        {"<BVs><Rect>0 0 10 2 45d</Rect></BVs>", {5, 5}, 1},
        {"<BVs><Rect>0 0 10 2 45d</Rect></BVs>", {5, -5}, 0},
        {"<BVs><Rect>0 0 10 2 0.7853982</Rect></BVs>", {-6, -6}, 1},
        // Ellipses: the outline is inside; a quarter turn swaps the axes.
        {"<BVs><Elli>0 0 10 5</Elli></BVs>", {10, 0}, 1},
        {"<BVs><Elli>0 0 10 5</Elli></BVs>", {0, -5}, 1},
        {"<BVs><Elli>0 0 10 5</Elli></BVs>", {8, 4}, 0},
        {"<BVs><Elli>0 0 10 5 90d</Elli></BVs>", {0, 9.9f}, 1},
        {"<BVs><Elli>0 0 10 5 90d</Elli></BVs>", {9.9f, 0}, 0},
        // A semi-axis of 0 leaves the segment along the other axis.
        {"<BVs><Elli>0 0 10 0</Elli></BVs>", {5, 0}, 1},
        {"<BVs><Elli>0 0 10 0</Elli></BVs>", {5, 0.01f}, 0},
        // Polygons run counter-clockwise on the screen unless marked "cw".
        {"<BVs><Poly>0 0 0 10 10 10 10 0</Poly></BVs>", {5, 5}, 1},
        {"<BVs><Poly>0 0 0 10 10 10 10 0</Poly></BVs>", {10, 5}, 1},
        {"<BVs><Poly>0 0 0 10 10 10 10 0</Poly></BVs>", {10.01f, 5}, 0},
        {"<BVs><Poly>0 0 0 10 10 10 10 0</Poly></BVs>", {5, -0.01f}, 0},
        {"<BVs><Poly>0 0 10 0 10 10 0 10</Poly></BVs>", {5, 5}, 0},
        {"<BVs><Poly cw=\"false\">0 0 10 0 10 10 0 10</Poly></BVs>", {5, 5}, 1},
        {"<BVs><Poly pos=\"100 0\" pivot=\"3 3\">0 0 0 10 10 10 10 0</Poly></BVs>", {105, 5}, 1},
        {"<BVs><Poly pos=\"100 0\">0 0 0 10 10 10 10 0</Poly></BVs>", {5, 5}, 0},
        {"<BVs><Poly>0 0, 0 20, 10 30, 20 20, 20 0, 10 -5</Poly></BVs>", {10, 29}, 1},
        {"<BVs><Poly>0 0, 0 20, 10 30, 20 20, 20 0, 10 -5</Poly></BVs>", {1, 25}, 0},
        {"<BVs><Poly>0 0, 0 20, 10 30, 20 20, 20 0, 10 -5</Poly></BVs>", {10, -4}, 1},
        // A group with an offset and a quarter turn: its (10, 0) lies at (100, 110).
        {"<BVs><BVs pos=\"100 100\" rot=\"90d\"><Rect>10 0 2 2</Rect></BVs></BVs>", {100, 110}, 1},
        {"<BVs><BVs pos=\"100 100\" rot=\"90d\"><Rect>10 0 2 2</Rect></BVs></BVs>", {110, 100}, 0},
        // Other child elements are skipped; an empty group never hits.
        {"<BVs><Circle>0 0 5</Circle><Rect>0 0 5 5</Rect></BVs>", {1, 1}, 1},
        {"<BVs/>", {0, 0}, 0},
        {"<BVs><BVs/></BVs>", {0, 0}, 0},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(Shapes(c.xml)->contains(c.point), c.id) << c.xml << " at " << c.point.x << "," << c.point.y;
}

TEST(SGxBVs, IdsAreInheritedAndZeroNeverHits)
{
    const HitCase cases[] = {
        {"<BVs id=\"5\"><Rect id=\"1\">0 0 5 5</Rect></BVs>", {0, 0}, 5},
        {"<BVs id=\"5\"><Rect>0 0 5 5</Rect></BVs>", {0, 0}, 5},
        {"<BVs id=\"5\"><Rect id=\"9\">0 0 5 5</Rect></BVs>", {0, 0}, 9},
        {"<BVs id=\"5\"><BVs id=\"6\"><Elli>0 0 5 5</Elli></BVs></BVs>", {0, 0}, 6},
        {"<BVs><Rect id=\"0\">0 0 5 5</Rect><Rect id=\"3\">0 0 9 9</Rect></BVs>", {0, 0}, 3},
        {"<BVs><Rect id=\"0\">0 0 5 5</Rect></BVs>", {0, 0}, 0},
        {"<BVs><Rect id=\"4\">0 0 5 5</Rect><Rect id=\"3\">0 0 9 9</Rect></BVs>", {0, 0}, 4},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(Shapes(c.xml)->contains(c.point), c.id) << c.xml;
}

int ShapeCount(const SGxBVs& node)
{
    int n = 0;
    for (const SGxBVs::Prim* shape = node.shapes().head; shape; shape = shape->next)
        ++n;
    return n;
}

std::string Numbers(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(i % 2 == 0 ? i : -i) + " ";
    return text;
}

TEST(SGxBVs, UnusableShapesAreLeftOut)
{
    const struct
    {
        std::string xml;
        int shapes;
    } cases[] = {
        {"<BVs><Rect>1 2 3</Rect><Elli>1 2</Elli><Rect>1 2 3 4</Rect></BVs>", 1},
        {"<BVs><Poly>" + Numbers(4) + "</Poly></BVs>", 0},
        {"<BVs><Poly>" + Numbers(5) + "</Poly></BVs>", 0},
        {"<BVs><Poly>" + Numbers(7) + "</Poly></BVs>", 0},
        {"<BVs><Poly>" + Numbers(6) + "</Poly></BVs>", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShapeCount(*Shapes(c.xml)), c.shapes) << c.xml;

    auto many = Shapes("<BVs><Poly>" + Numbers(600) + "</Poly></BVs>");
    ASSERT_EQ(ShapeCount(*many), 1);
    EXPECT_EQ(static_cast<const SGxBVs::Poly*>(many->shapes().head)->count, 256);
}

// The group's box is the union of its children's boxes in file order of the list.
TEST(SGxBVs, GroupBoxAndListOrder)
{
    auto node = Shapes("<BVs><Rect id=\"2\">0 0 1 1</Rect><Elli id=\"3\">10 0 2 1 90d</Elli>"
                       "<Poly id=\"4\">-5 -5 -5 0 0 0</Poly></BVs>");
    const SGxBVs::Prims& root = node->shapes();
    EXPECT_FLOAT_EQ(root.boxMin.x, -5);
    EXPECT_FLOAT_EQ(root.boxMin.y, -5);
    EXPECT_NEAR(root.boxMax.x, 11, 1e-5);
    EXPECT_NEAR(root.boxMax.y, 2, 1e-5);
    int ids[3] = {};
    int i = 0;
    for (const SGxBVs::Prim* shape = root.head; shape && i < 3; shape = shape->next)
        ids[i++] = shape->id;
    EXPECT_EQ(ids[0], 2);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(ids[2], 4);

    // A turned group widens its extent about the box centre moved by pos.
    auto turned = Shapes("<BVs><BVs pos=\"10 0\" rot=\"90d\"><Rect>0 0 4 1</Rect></BVs></BVs>");
    P min;
    P max;
    turned->shapes().head->bounds(min, max);
    EXPECT_NEAR(min.x, 9, 1e-5);
    EXPECT_NEAR(max.x, 11, 1e-5);
    EXPECT_NEAR(min.y, -4, 1e-5);
    EXPECT_NEAR(max.y, 4, 1e-5);
}

SGxNode* Square(int id)
{
    return LoadShapes(new SGxBVs, "<BVs id=\"" + std::to_string(id) + "\"><Rect>10 0 2 2</Rect></BVs>");
}

// Position (100, 50) > Scale (2, 2) > Rotation (a quarter turn) > shapes with a square
// at (10, 0): on the screen the square sits at (100, 70), four times as large.
TEST(SGxPointTest, PointFollowsPositionScaleAndTurn)
{
    boost::intrusive_ptr<SGxNode> root(new SGxPosition(
        Vector3(100, 50, 0),
        new SGx2dScreenScale(P(2, 2), new SGx2dScreenOri(P(0, 1), Square(7)))));
    const struct
    {
        P point;
        int id;
    } cases[] = {{{100, 70}, 7}, {{103.9f, 66.1f}, 7}, {{104.1f, 70}, 0}, {{120, 50}, 0}, {{100, 50}, 0}};
    for (const auto& c : cases) {
        SGxPointTestVisitor test(c.point);
        root->accept(test);
        EXPECT_EQ(test.resultId(), c.id) << c.point.x << "," << c.point.y;
        EXPECT_EQ(test.resultNode() != nullptr, c.id != 0);
    }
}

TEST(SGxPointTest, HiddenSubtreesAreSkipped)
{
    const struct
    {
        SGxNode* root;
        int id;
    } cases[] = {
        {new SGxVisibility(0.003f, Square(3)), 0},
        {new SGxVisibility(0.004f, Square(3)), 3},
        {new SGxVisibility(0.5f, new SGxVisibility(0.5f, Square(3))), 3},
        {new SGxVisibility(-1, Square(3)), 0},
        {new SGxVisibility(1e30f, Square(3)), 3},
        {new SGxColor(Color(255, 255, 255, 0), Square(3)), 0},
        {new SGxColor(Color(0, 0, 0, 1), Square(3)), 3},
        {new SGx2dScreenScale(P(0, 1), Square(3)), 0},
    };
    for (const auto& c : cases) {
        boost::intrusive_ptr<SGxNode> root(c.root);
        SGxPointTestVisitor test(P(10, 0));
        root->accept(test);
        EXPECT_EQ(test.resultId(), c.id);
    }
}

// The first shapes node in walk order decides; shapes below it are never tested.
TEST(SGxPointTest, FirstShapesNodeDecides)
{
    boost::intrusive_ptr<SGxBVs> far = Shapes("<BVs id=\"2\"><Rect>500 500 1 1</Rect></BVs>");
    far->setChild(Square(5));
    boost::intrusive_ptr<SGxNode> first(Square(8));
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    // A moved subtree first: the point must come back unchanged for the later children.
    group->addChild(new SGxPosition(Vector3(1000, 1000, 0), Square(1)));
    group->addChild(new SGxName(nstd::string("Far"), far.get()));
    group->addChild(first.get());
    group->addChild(Square(9));
    SGxPointTestVisitor test(P(10, 0));
    group->accept(test);
    EXPECT_EQ(test.resultId(), 8);
    EXPECT_EQ(test.resultNode(), first.get());

    SGxPointTestVisitor nested(P(10, 0));
    far->accept(nested);
    EXPECT_EQ(nested.resultId(), 0);
}

// Shapes do not draw, but the draw walk passes through them to their subtree.
TEST(SGxBVs, DrawWalkPassesThrough)
{
    boost::intrusive_ptr<scenetest::Probe> probe(new scenetest::Probe("below shapes"));
    boost::intrusive_ptr<SGxBVs> shapes = Shapes("<BVs><Rect>0 0 5 5</Rect></BVs>");
    shapes->setChild(probe.get());
    DrawSortVisitor visitor;
    visitor.begin(0.02f, SGxContext());
    shapes->accept(visitor);
    ASSERT_EQ(visitor.size(), 1u);
    EXPECT_EQ(visitor.entry(0).mNode, probe.get());
}

} // namespace

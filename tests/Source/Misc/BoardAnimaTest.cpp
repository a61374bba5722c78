// Board animations: the node chain an "Anima" description makes, its channels, frames,
// rectangle and nesting; and the containers of scene and animation visuals.
#include "Misc/BoardAnima.h"
#include "Misc/ObjectContainers.h"

#include "tesk/_ovek/AnimaOf.h"
#include "tesk/_ovek/SGxSpriteScale.h"
#include "tesk/core/Vfs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/TestDataFiles.h"

namespace {

::testing::Environment* const gFiles = ::testing::AddGlobalTestEnvironment(new vfstest::TestDataFiles);

// A strip of two 20 x 20 cels.
AnimaInfo Strip(const char* name, Vector3 pos)
{
    // The path has no extension, and cols = 2 is what makes the frame count 2 in the frame test.
    // Fields not set here keep the defaults of AnimaInfo.
    AnimaInfo info;
    info.name = name;
    info.path = "pics\\strip";
    info.cols = 2;
    info.pos = pos;
    return info;
}

// Stands in for a track read from a file: it gives T() whenever it is asked and accepts any
// archive, so a test can add a channel by value type alone.
template <class T>
class Fixed : public Ovek::AnimaOf<T> {
public:
    void getValue(T* target) override { *target = T(); }
    bool load(VFS::IOArchive&) override { return true; }
};

// Counts by dynamic type, so a parameter of a class derived from T counts too. The const_cast lets
// a const sprite's parameters be walked; nothing is changed.
template <class T>
size_t CountParams(const Ovek::SGxSprite& sprite)
{
    size_t count = 0;
    for (Ovek::SGxSpriteParam& param : const_cast<Ovek::SGxSprite&>(sprite).params())
        count += dynamic_cast<T*>(&param) != nullptr ? 1 : 0;
    return count;
}

// The two cases stand on either side of each threshold: speed 0.3 adds no drift while 0.32 adds
// one, and pivot (0.5, 0.5) adds no inner position node while (2, 0) adds one below the rotation.
TEST(BoardAnimaTest, PivotAndSpeedBelowTheirThresholdsAddNothing)
{
    struct Case {
        TVector2<float> pivot;
        TVector2<float> speed;
        bool innerPosition;
        size_t drifts;
    };
    for (const Case& c : {Case{{0.5f, 0.5f}, {0.3f, 0.0f}, false, 0}, Case{{2.0f, 0.0f}, {0.32f, 0.0f}, true, 1}}) {
        // Declared before the animation that keeps it, so it is destroyed after it at the end of
        // each pass.
        AnimaInfo info = Strip("a", Vector3(100.0f, 50.0f, 1.0f));
        info.pivot = c.pivot;
        info.speed = c.speed;
        BoardAnimaPtr anima(new BoardAnima(info));
        auto* ori = dynamic_cast<Ovek::SGx2dScreenOri*>(anima->PositionNode()->child());
        ASSERT_NE(ori, nullptr);
        auto* inner = dynamic_cast<Ovek::SGxPosition*>(ori->child());
        EXPECT_EQ(inner != nullptr, c.innerPosition) << c.pivot.x;
        EXPECT_EQ(CountParams<SpriteDrift>(*anima->Sprite()), c.drifts) << c.speed.x;
        EXPECT_EQ(anima->GetPos(), Vector3(100.0f, 50.0f, 1.0f)) << "the pivot does not move the sprite";
    }
}

TEST(BoardAnimaTest, FramesScaleAndRectangle)
{
    const AnimaInfo info = Strip("a", Vector3(100.0f, 50.0f, 0.0f));  // kept by the animation
    BoardAnimaPtr anima(new BoardAnima(info));
    EXPECT_EQ(anima->GetFrameCount(), 2);
    // Frame 1 is set first so that the refused calls below can be told from a reset to frame 0.
    anima->SetFrame(1);
    EXPECT_EQ(anima->GetFrame(), 1);
    anima->SetFrame(2);
    anima->SetFrame(-1);
    EXPECT_EQ(anima->GetFrame(), 1) << "frames outside 0..count-1 change nothing";
    EXPECT_EQ(anima->GetScale(), TVector2<float>(1.0f, 1.0f)) << "the record's scale of 1 is a scale parameter";
    anima->SetScale(TVector2<float>(2.0f, 3.0f));
    EXPECT_EQ(anima->GetScale(), TVector2<float>(2.0f, 3.0f));
    // Still one scale parameter: SetScale changes the one made from the record instead of adding a
    // second.
    EXPECT_EQ(CountParams<Ovek::SGxSpriteScale>(*anima->Sprite()), 1u);
    // 100 - 10 = 90 and 50 - 10 = 40, half a cel off each way. The scale of 2 by 3 set above does
    // not enlarge the rectangle.
    EXPECT_EQ(anima->GetRect(), Fendle::TRect<int32_t>(90, 40, 20, 20)) << "one cel, centred on the position";
    anima->SetAngle(0.5f);
    EXPECT_NEAR(anima->GetAngle(), 0.5f, 1e-6f);

    AnimaInfo missing = Strip("b", Vector3(7.9f, 3.2f, 0.0f));
    missing.path = "pics\\none";
    BoardAnimaPtr blank(new BoardAnima(missing));
    // The position is truncated, not rounded: 7.9 gives 7 and 3.2 gives 3. With no size there is
    // no half cel to take off.
    EXPECT_EQ(blank->GetRect(), Fendle::TRect<int32_t>(7, 3, 0, 0)) << "a missing image shows nothing";
}

TEST(BoardAnimaTest, ChannelTracksMakeTheirNodesBelowTheTop)
{
    const AnimaInfo info = Strip("a", Vector3());
    BoardAnimaPtr anima(new BoardAnima(info));
    Ovek::AnimaContainer tracks;
    // The tracks are added as scale, colour, position, yet the chain below comes out as position,
    // colour, scale: the nodes' order does not follow the entries'. A name may start with "./",
    // ".\" or neither.
    tracks.entries.push_back({nstd::string("./Scale"), new Fixed<TVector2<float>>});
    tracks.entries.push_back({nstd::string(".\\Diffuse"), new Fixed<Ovek::Color>});
    tracks.entries.push_back({nstd::string("Position"), new Fixed<Vector3>});
    anima->BindAnima(tracks);
    Ovek::SGxNode* chain[5] = {};
    Ovek::SGxNode* node = anima->TopNode();
    // Walks down from the top. Past a node that is not a link, node becomes null, the cast of null
    // gives null again, and the remaining slots stay null.
    for (Ovek::SGxNode*& slot : chain) {
        slot = node;
        auto* link = dynamic_cast<Ovek::SGxLink*>(node);
        node = link != nullptr ? link->child() : nullptr;
    }
    EXPECT_NE(dynamic_cast<Ovek::SGxPosition*>(chain[0]), nullptr);
    EXPECT_NE(dynamic_cast<Ovek::SGxColor*>(chain[1]), nullptr);
    EXPECT_NE(dynamic_cast<Ovek::SGx2dScreenScale*>(chain[2]), nullptr);
    EXPECT_NE(dynamic_cast<Ovek::SGx2dScreenOri*>(chain[3]), nullptr);
    EXPECT_EQ(chain[4], anima->Sprite());
    EXPECT_EQ(anima->GetVisibilityNode(false), nullptr) << "no Visibility track, no visibility node";
}

TEST(BoardAnimaTest, ChildrenNestWithAbsolutePositionsAndCyclesAreRefused)
{
    const AnimaInfo parentInfo = Strip("p", Vector3(100.0f, 100.0f, 0.0f));
    BoardAnimaPtr parent(new BoardAnima(parentInfo));
    const AnimaInfo childInfo = Strip("c", Vector3(130.0f, 90.0f, 0.0f));
    BoardAnimaPtr child(new BoardAnima(childInfo));
    // Attaching keeps the child where it was on the board: its offset from the parent becomes (30,
    // -10).
    ASSERT_TRUE(BoardAnima::AttachChild(*parent, *child));
    EXPECT_EQ(child->GetPos(), Vector3(130.0f, 90.0f, 0.0f));
    // A quarter turn takes the offset (x, y) to (-y, x), so (30, -10) becomes (10, 30) and the
    // child lands at (110, 130).
    parent->SetAngle(static_cast<float>(M_PI / 2));
    const Vector3 turned = child->GetPos();
    EXPECT_NEAR(turned.x, 110.0f, 1e-3f) << "the child turns with its parent";
    EXPECT_NEAR(turned.y, 130.0f, 1e-3f);
    EXPECT_FALSE(BoardAnima::AttachChild(*child, *parent)) << "a parent cycle is refused";
    EXPECT_EQ(parent->Parent(), nullptr);

    BoardAnimaContainer visual(child.get());
    const Fendle::TRect<int32_t> rect = visual.GetRect();
    // Only x lies on the edge here, as y is 5 inside: the left edge itself is not a hit, one pixel
    // in is.
    EXPECT_FALSE(visual.HitTest(static_cast<float>(rect.mX), static_cast<float>(rect.mY + 5)));
    EXPECT_TRUE(visual.HitTest(static_cast<float>(rect.mX + 1), static_cast<float>(rect.mY + 1)));
}

TEST(SceneContainerTest, AScenewithoutPositionNodeHasNoRotation)
{
    boost::intrusive_ptr<Ovek::SGxVecGroup> bare(new Ovek::SGxVecGroup());
    // With no position node at its root, the container ignores SetAngle and answers with a fixed
    // rectangle at (-300, -300).
    SGxObjContainer plain(bare.get());
    plain.SetAngle(1.0f);
    EXPECT_EQ(plain.GetAngle(), 0.0f);
    EXPECT_EQ(plain.GetRect(), Fendle::TRect<int32_t>(-300, -300, 10, 10));

    boost::intrusive_ptr<Ovek::SGxPosition> placed(
        new Ovek::SGxPosition(Vector3(40.0f, 60.0f, 2.0f), new Ovek::SGxVecGroup()));
    SGxObjContainer turned(placed.get());
    turned.SetAngle(0.25f);
    EXPECT_NEAR(turned.GetAngle(), 0.25f, 1e-6f);
    // The corner is the node's own x and y, not centred as for an animation, and the 10 by 10 size
    // is the same as without a position.
    EXPECT_EQ(turned.GetRect(), Fendle::TRect<int32_t>(40, 60, 10, 10));
    EXPECT_NE(dynamic_cast<Ovek::SGx2dScreenOri*>(placed->child()), nullptr) << "the rotation sits below the position";
}

} // namespace

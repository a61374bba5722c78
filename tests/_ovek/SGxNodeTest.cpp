// Tests of the scene node tree: group walks through the dummy link, child lists, animated
// links and the visit overload each node class calls.
#include "AnimaTestSupport.h"

#include "tesk/_ovek/LocalSGxPosition.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxBVs.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFont.h"
#include "tesk/_ovek/SGxLinkDummy.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxSimpleVisitor.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/_ovek/SGxEllipse.h"
#include "tesk/_ovek/SGxRect.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/_ovek/SGxText.h"
#include "tesk/_ovek/SGxUserNode.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"

#include <numbers>
#include <set>
#include <string>
#include <vector>

using namespace Ovek;

namespace {

// Counts destructions, so tests can see which nodes a change released.
struct Leaf : SGxUserNode
{
    // The log is optional and not owned. A vector passed here must outlive the leaf, because the
    // destructor still writes to it.
    Leaf(int id, std::vector<int>* destroyed = nullptr) : id(id), destroyed(destroyed) {}
    ~Leaf() override
    {
        if (destroyed)
            destroyed->push_back(id);
    }
    void render(tesk::Render&, const SGxContext&) override {}
    int id;
    std::vector<int>* destroyed;
};

// Records the leaves it meets; acts on the dummy link of a group walk by leaf id.
struct LeafWalker : SGxSimpleVisitor
{
    using SGxSimpleVisitor::visit;
    // The cast is unchecked, so a walk with this visitor may meet no user node class but Leaf.
    void visit(SGxUserNode& node) override { met.push_back(static_cast<Leaf&>(node).id); }
    // A group walk offers each child through a link, and setChild on that link edits the group's
    // own list. The base call is what descends into the child, so a leaf that is cleared or
    // swapped here never reaches met, and neither does its replacement.
    void visitLinkChild(SGxLink& link) override
    {
        // The cast gives null for an empty link and for a child that is no Leaf, such as a nested
        // group. Both then take the base path, so inner groups are still walked.
        auto* leaf = dynamic_cast<Leaf*>(link.child());
        // Clearing is tested first, so an id that is also replaceId would be removed and not
        // replaced.
        if (leaf && clear.count(leaf->id))
            link.setChild(nullptr);
        else if (leaf && replaceId == leaf->id)
            link.setChild(replacement.get());
        else
            SGxSimpleVisitor::visitLinkChild(link);
    }
    std::vector<int> met;
    std::set<int> clear;
    // The default matches none of the leaf ids used in these tests, so a plain walker changes
    // nothing.
    int replaceId = -1;
    // The walker holds its own reference, so the replacement stays alive before the walk reaches
    // replaceId and until the walker itself goes.
    SGxNodePtr replacement;
};

// Works for groups that directly hold leaves: the cast is unchecked and a null child would be
// dereferenced.
std::vector<int> Ids(const SGxVecGroup& group)
{
    std::vector<int> ids;
    for (const SGxNodePtr& child : group.children())
        ids.push_back(static_cast<Leaf*>(child.get())->id);
    return ids;
}

// Each new leaf is handed straight to the group, whose reference is then the one that keeps it
// alive. A test sees the id in the log as soon as the group lets go.
boost::intrusive_ptr<SGxVecGroup> GroupOf(std::initializer_list<int> ids, std::vector<int>* destroyed)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    for (int id : ids)
        group->addChild(new Leaf(id, destroyed));
    return group;
}

TEST(SGxVecGroup, VisitorClearsAndReplacesChildrenThroughTheDummy)
{
    // Declared before the group and the walker so that it is destroyed after them; leaves released
    // at the end of the test still append to it.
    std::vector<int> destroyed;
    auto group = GroupOf({1, 2, 3, 4, 5}, &destroyed);
    LeafWalker walker;
    walker.clear = {2, 4};
    walker.replaceId = 5;
    walker.replacement = new Leaf(50, &destroyed);
    group->accept(walker);
    // Slots 2 and 4 are closed up rather than left null, and 50 takes the place of 5, which keeps
    // the order of the list.
    EXPECT_EQ(Ids(*group), (std::vector<int>{1, 3, 50}));
    // Leaf 50 is absent because the walker swaps it in without descending into it.
    EXPECT_EQ(walker.met, (std::vector<int>{1, 3}));
    // The ids appear in walk order. Leaf 50 is not among them, since both the group and the walker
    // still hold it.
    EXPECT_EQ(destroyed, (std::vector<int>{2, 4, 5}));
}

TEST(SGxVecGroup, SharedChildrenAndRemoval)
{
    std::vector<int> destroyed;
    // The test keeps its own reference besides those of the groups, so leaf 7 can later be
    // followed as the holders drop away one by one.
    auto shared = boost::intrusive_ptr<Leaf>(new Leaf(7, &destroyed));
    auto a = GroupOf({1}, &destroyed);
    auto b = GroupOf({}, &destroyed);
    a->addChild(shared.get());
    b->addChild(shared.get());
    // Adding a child twice is allowed, and b ends up as 7, 7, 2, 7, with equal entries both side
    // by side and apart.
    b->addChild(shared.get());
    b->addChild(new Leaf(2, &destroyed));
    b->addChild(shared.get());
    boost::intrusive_ptr<SGxVecGroup> root(new SGxVecGroup);
    root->addChild(a.get());
    root->addChild(b.get());
    LeafWalker walker;
    root->accept(walker);
    // A shared leaf is met once for each place it occupies: once under a, three times under b.
    EXPECT_EQ(walker.met, (std::vector<int>{1, 7, 7, 7, 2, 7}));

    boost::intrusive_ptr<Leaf> stranger(new Leaf(9, &destroyed));
    // Removing a node that is not in the group returns 0 and leaves the list as it was.
    EXPECT_EQ(b->removeChild(stranger.get()), 0);
    stranger.reset();
    EXPECT_EQ(Ids(*b), (std::vector<int>{7, 7, 2, 7}));
    // One call takes out each occurrence and returns how many there were, here 3, including the
    // two adjacent ones that a loop erasing while it advances could skip.
    EXPECT_EQ(b->removeChild(shared.get()), 3);
    EXPECT_EQ(Ids(*b), (std::vector<int>{2}));
    shared.reset();
    // Leaf 7 has lost b and the test's pointer but is still held by a, so the log shows just the
    // stranger.
    EXPECT_TRUE(destroyed == std::vector<int>{9});
    EXPECT_TRUE(a->hasChild(a->children()[1].get()));
    a->clear();
    // Clearing a drops the last reference to both of its children, in list order. Leaf 2 lives on
    // in b.
    EXPECT_EQ(destroyed, (std::vector<int>{9, 1, 7}));

    // An empty group and a link without a child end the walk.
    LeafWalker empty;
    a->accept(empty);
    SGxName(nstd::string("x"), nullptr).accept(empty);
    EXPECT_TRUE(empty.met.empty());
}

using AnimatedLinks = VirtualAnimaClock;

// Gives a fixed quarter turn whatever the time, so a write shows up as a jump from (1, 0) to (0,
// 1).
class AngleAnima : public AnimaOf<float> {
public:
    void getValue(float* target) override { *target = std::numbers::pi_v<float> / 2; }
    bool load(VFS::IOArchive&) override { return true; }
};

TEST_F(AnimatedLinks, AnimateWritesOnlyWhileAnAnimationIsActive)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    boost::intrusive_ptr<SGx2dScreenOri> ori(new SGx2dScreenOri(TVector2<float>(1, 0), nullptr));
    // With nothing attached there is nothing to apply, and animate reports false.
    EXPECT_FALSE(ori->animate(0.02f));
    auto* anima = new AngleAnima;
    anima->setControl(control.get());
    ori->animator().attach(anima);
    // An attached animation whose control has not been started counts as inactive, so the original
    // direction has to survive the call.
    EXPECT_FALSE(ori->animate(0.02f));
    EXPECT_EQ(ori->cosSin(), TVector2<float>(1, 0));
    control->play();
    EXPECT_TRUE(ori->animate(0.02f));
    // The angle becomes a cosine and sine pair. The float nearest to pi / 2 has a cosine slightly
    // off zero, hence the tolerance.
    EXPECT_NEAR(ori->cosSin().x, 0, 1e-6);
    EXPECT_NEAR(ori->cosSin().y, 1, 1e-6);
}

// A node on the stack survives intrusive pointers handed it during a walk.
TEST(LocalSGxPosition, PointersDoNotDeleteIt)
{
    std::vector<int> destroyed;
    boost::intrusive_ptr<Leaf> leaf(new Leaf(1, &destroyed));
    {
        LocalSGxPosition local(leaf.get(), Vector3(1, 2, 3));
        { SGxNodePtr held(&local); }
        // The temporary pointer added a reference and dropped it again. The count comes back to 1
        // and not 0, so releasing it never tries to delete an object on the stack.
        EXPECT_EQ(local.RefCount(), 1);
        EXPECT_EQ(local.position(), Vector3(1, 2, 3));
    }
    // The local node gave back its reference to the child when its scope ended, leaving the test's
    // own.
    EXPECT_EQ(leaf->RefCount(), 1);
}

// Names the overload each accept reached.
struct OverloadRecorder : SGxVisitor
{
    void visitUnknown(SGxNode&) override { name = "unknown"; }
    void visit(SGxSound&) override { name = "Sound"; }
    void visit(SGxText&) override { name = "Text"; }
    void visit(SGxPrim2d&) override { name = "Prim2d"; }
    void visit(SGxSprite&) override { name = "Sprite"; }
    void visit(SGxBVs&) override { name = "BVs"; }
    void visit(SGxUserNode&) override { name = "UserNode"; }
    void visit(SGxUserProps&) override { name = "UserProps"; }
    void visit(SGxProps&) override { name = "Props"; }
    void visit(SGxAnimaControl&) override { name = "AnimaControl"; }
    void visit(SGxName&) override { name = "Name"; }
    void visit(SGx2dScreenScale&) override { name = "Scale"; }
    void visit(SGx2dScreenOri&) override { name = "Ori"; }
    void visit(SGxPosition&) override { name = "Position"; }
    void visit(SGxColor&) override { name = "Color"; }
    void visit(SGxFont&) override { name = "Font"; }
    void visit(SGxVisibility&) override { name = "Visibility"; }
    void visit(SGxGroup&) override { name = "Group"; }
    void visit(SGxLink&) override { name = "Link"; }
    // Stays empty until an overload runs, so a node that calls none of them fails the comparison
    // too.
    std::string name;
};

struct Counter : SGxSimpleVisitor
{
    // Nodes that end a walk arrive here through the base visitor's defaults, while wrappers pass
    // the walk on to their child without being counted.
    void visitUnknown(SGxNode&) override { ++leaves; }
    int leaves = 0;
};

TEST(SGxVisitor, EveryNodeClassCallsItsOwnOverloadAndSimpleVisitorsDescend)
{
    std::vector<std::pair<SGxNodePtr, std::string>> nodes = {
        {new SGxSound, "Sound"},
        {new SGxText(nstd::string("t"), 5), "Text"},
        {new SGxRect(Fendle::TRect<int>(0, 0, 1, 1), 0, 0, 0), "Prim2d"},
        {new SGxEllipse(TVector2<float>(1, 1), 1, 0, 0), "Prim2d"},
        {new SGxSprite(nullptr), "Sprite"},
        {new SGxBVs(new Leaf(0)), "BVs"},
        {new Leaf(0), "UserNode"},
        {new SGxUserProps(new Leaf(0)), "UserProps"},
        {new SGxProps(new Leaf(0)), "Props"},
        {new SGxAnimaControl(new Leaf(0), nullptr), "AnimaControl"},
        {new SGxName(nstd::string("n"), new Leaf(0)), "Name"},
        {new SGx2dScreenScale(TVector2<float>(1, 1), new Leaf(0)), "Scale"},
        {new SGx2dScreenOri(TVector2<float>(1, 0), new Leaf(0)), "Ori"},
        {new SGxPosition(Vector3(), new Leaf(0)), "Position"},
        {new SGxColor(Color(0xFFFFFFFFu), new Leaf(0)), "Color"},
        {new SGxFont(nullptr, new Leaf(0)), "Font"},
        {new SGxVisibility(1, new Leaf(0)), "Visibility"},
        {GroupOf({0}, nullptr), "Group"},
        {new SGxLink(new Leaf(0)), "Link"},
    };
    for (auto& [node, expected] : nodes) {
        OverloadRecorder recorder;
        node->accept(recorder);
        EXPECT_EQ(recorder.name, expected);
        Counter counter;
        node->accept(counter);
        // A childless node such as the sound counts itself, and a wrapper counts just its Leaf, so
        // SGxName over a Leaf gives 1 and not 2. The test of the name comes first so that the cast
        // is made on the link row alone.
        EXPECT_EQ(counter.leaves, expected == "Link" && !static_cast<SGxLink&>(*node).child() ? 0 : 1)
            << expected;
    }
    SGxLinkDummy dummy;
    OverloadRecorder recorder;
    dummy.accept(recorder);
    // The dummy reports itself as an ordinary link, so a visitor needs no separate overload for
    // it.
    EXPECT_EQ(recorder.name, "Link");
}

} // namespace

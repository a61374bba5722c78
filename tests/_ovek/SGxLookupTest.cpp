// Tests of node lookup by path, the first-match search walks, binding animations to node
// channels and playing scene animations by path.
#include "AnimaTestSupport.h"
#include "core/LogCapture.h"
#include "core/AssertHook.h"

#include "tesk/_ovek/AnimatorOf.h"
#include "tesk/_ovek/PlaySceneAnima.h"
#include "tesk/_ovek/SGx2dScreenOri.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxAnimaControl.h"
#include "tesk/_ovek/SGxColor.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxNodeAnimaHost.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxProps.h"
#include "tesk/_ovek/SGxUserProps.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"

#include <string>

using namespace Ovek;

namespace {

// Door(name) > Position > Visibility > Handle(name) > Props > Color > UserProps,
// beside Lamp(name) > Scale > Rotation, all in one group.
struct Scene
{
    // Builds the tree from the leaves up, because each link's constructor takes its child. Nodes
    // without a member here, such as the two outer names and the props node, are kept by the tree
    // alone.
    Scene()
    {
        userProps = new SGxUserProps;
        // Packed as alpha, red, green, blue: 0xFF102030 is red 16, green 32, blue 48, fully
        // opaque.
        color = new SGxColor(Color(0xFF102030u), userProps.get());
        handle = new SGxName(nstd::string("Handle"), new SGxProps(color.get()));
        visibility = new SGxVisibility(1, handle.get());
        position = new SGxPosition(Vector3(1, 2, 5), visibility.get());
        // The pair is a cosine and a sine, so (1, 0) means no turn.
        rotation = new SGx2dScreenOri(TVector2<float>(1, 0), nullptr);
        scale = new SGx2dScreenScale(TVector2<float>(1, 1), rotation.get());
        root = new SGxVecGroup;
        root->addChild(new SGxName(nstd::string("Door"), position.get()));
        root->addChild(new SGxName(nstd::string("Lamp"), scale.get()));
    }
    // These references keep the nodes alive, so the raw pointers the tests compare stay valid as
    // long as the Scene does.
    boost::intrusive_ptr<SGxVecGroup> root;
    boost::intrusive_ptr<SGxPosition> position;
    boost::intrusive_ptr<SGxVisibility> visibility;
    boost::intrusive_ptr<SGxName> handle;
    boost::intrusive_ptr<SGxColor> color;
    boost::intrusive_ptr<SGxUserProps> userProps;
    boost::intrusive_ptr<SGx2dScreenScale> scale;
    boost::intrusive_ptr<SGx2dScreenOri> rotation;
};

// findNode uses its argument both ways: the path goes in, and the name of the channel it stopped
// at comes out.
TEST(FindNode, PathsAndChannels)
{
    Scene scene;
    struct Case
    {
        const char* path;
        SGxNode* node;
        // What the path string must hold after the call; empty when no node was found.
        const char* channel;
    };
    // For "Door/Handle/Diffuse", the Door name takes the first part, position and visibility are
    // passed because they don't match "Handle", the Handle name takes the second, and the colour
    // link answers to "Diffuse".
    const Case cases[] = {
        {"Door/Position", scene.position.get(), "Position"},
        {"door/position", scene.position.get(), "Position"},
        // An empty cursor stops at the first channel link.
        {"Door", scene.position.get(), "Position"},
        {"Door/Visibility", scene.visibility.get(), "Visibility"},
        {"Door/Handle/Diffuse", scene.color.get(), "Diffuse"},
        {"Door/Handle/UserProps", scene.userProps.get(), "UserProps"},
        {"Door/Handle", scene.color.get(), "Diffuse"},
        {"Lamp/Rotation", scene.rotation.get(), "Rotation"},
        {"Lamp/Scale", scene.scale.get(), "Scale"},
        // Name nodes the path does not name close their subtrees.
        {"Position", nullptr, ""},
        {"Doorway/Position", nullptr, ""},
        {"Handle/Diffuse", nullptr, ""},
        {"Group", scene.root.get(), "Group"},
        {"", scene.root.get(), "Group"},
        {"Group/Lamp", scene.scale.get(), "Scale"},
    };
    for (const Case& c : cases) {
        // Each case needs its own string, since the lookup overwrites it.
        nstd::string path(c.path);
        EXPECT_EQ(scene.root->findNode(path), c.node) << c.path;
        EXPECT_EQ(std::string(path.c_str()), c.channel) << c.path;
    }
}

TEST(FindNode, FirstMatchInWalkOrderWins)
{
    boost::intrusive_ptr<SGxPosition> first(new SGxPosition(Vector3(), nullptr));
    boost::intrusive_ptr<SGxPosition> second(new SGxPosition(Vector3(), nullptr));
    boost::intrusive_ptr<SGxVecGroup> root(new SGxVecGroup);
    // Both names are equal, so only the order of insertion can decide which position is found.
    root->addChild(new SGxName(nstd::string("A"), first.get()));
    root->addChild(new SGxName(nstd::string("A"), second.get()));
    nstd::string path("A/Position");
    EXPECT_EQ(root->findNode(path), first.get());

    // The search by type needs no path: it goes through the name nodes and keeps the first
    // position it meets.
    SGxFindVisitorT<SGxPosition> finder;
    root->accept(finder);
    EXPECT_EQ(finder.result(), first.get());
}

TEST(FindNode, UserPropsBelowAPath)
{
    Scene scene;
    EXPECT_EQ(scene.root->findUserProps(nstd::string("Door/Handle")), scene.userProps.get());
    // Lamp exists but has no user properties below it, which gives the same null as a path that
    // leads nowhere.
    EXPECT_EQ(scene.root->findUserProps(nstd::string("Lamp")), nullptr);
    EXPECT_EQ(scene.root->findUserProps(nstd::string("Nowhere")), nullptr);
}

class PointAnima : public AnimaOf<TVector2<float>> {
public:
    // A constant that differs from the scene's starting scale (1, 1) and position (1, 2), so an
    // applied animation shows.
    void getValue(TVector2<float>* target) override { *target = TVector2<float>(7, 8); }
    bool load(VFS::IOArchive&) override { return true; }
};

class ColorAnima : public AnimaOf<Color> {
public:
    void getValue(Color* target) override { *target = Color(1, 2, 3, 4); }
    bool load(VFS::IOArchive&) override { return true; }
};

using Binding = VirtualAnimaClock;

// Binds one animation from the root through the path's node and reports where it went.
template <class Anima>
bool Bind(SGxNode* root, const char* path, Anima* anima, AnimaControl* control)
{
    anima->setControl(control);
    nstd::string channel(path);
    // From here on the string holds only the channel, for example "Visibility" out of
    // "Door/Visibility"; the host must therefore be built after the lookup.
    SGxNode* node = root->findNode(channel);
    if (!node)
        return false;
    SGxNodeAnimaHost host(channel, anima);
    node->accept(host);
    // A channel that accepts the animation takes it out of the host, so an empty host means it was
    // bound.
    return host.animation() == nullptr;
}

TEST_F(Binding, ChannelsTakeAnimationsOfTheirValueType)
{
    Scene scene;
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    EXPECT_TRUE(Bind(scene.root.get(), "Door/Visibility", new TimeAnima(0.5f), control.get()));
    EXPECT_TRUE(Bind(scene.root.get(), "Lamp/Rotation", new TimeAnima, control.get()));
    EXPECT_TRUE(Bind(scene.root.get(), "Door/Handle/Diffuse", new ColorAnima, control.get()));
    EXPECT_TRUE(Bind(scene.root.get(), "Lamp/Scale", new PointAnima, control.get()));
    EXPECT_TRUE(Bind(scene.root.get(), "Door/Position", new PointAnima, control.get()));
    // All five animations share this control, so one call starts them together.
    control->play();
    EXPECT_TRUE(scene.visibility->animate(0.02f));
    EXPECT_EQ(scene.visibility->alpha(), 0.5f);
    EXPECT_TRUE(scene.rotation->animate(0.02f));
    // Angle 0 gives (1, 0), which is also the starting value, so the result of animate is what
    // shows the binding.
    EXPECT_EQ(scene.rotation->cosSin(), TVector2<float>(1, 0));
    EXPECT_TRUE(scene.color->animate(0.02f));
    EXPECT_EQ(scene.color->color(), Color(1, 2, 3, 4));
    EXPECT_TRUE(scene.scale->animate(0.02f));
    EXPECT_EQ(scene.scale->scale(), TVector2<float>(7, 8));
    // A 2D animation moves x and y of a position and keeps its depth.
    EXPECT_TRUE(scene.position->animate(0.02f));
    EXPECT_EQ(scene.position->position(), Vector3(7, 8, 5));
}

TEST_F(Binding, AValueTypeThatDoesNotFitIsReportedAndStaysUnbound)
{
    // Both captures must stand before Bind runs: the mismatch has to appear in the log as a
    // content error without raising an assertion box.
    CapturedBoxes boxes(tesk::kIdAbort);
    LogCapture log;
    Scene scene;
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    EXPECT_FALSE(Bind(scene.root.get(), "Door/Handle/Diffuse", new TimeAnima, control.get()));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_NE(log.Text().find("Content error: animation value type does not fit channel Diffuse"), std::string::npos);
    // With the control running, a false from animate comes from the missing binding and not from a
    // stopped clock.
    control->play();
    EXPECT_FALSE(scene.color->animate(0.02f));
    EXPECT_EQ(scene.color->color(), Color(0xFF102030u));
}

TEST(PlaySceneAnima, RateStopsOrPlays)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, AnimaClamp_Const, AnimaClamp_Const));
    boost::intrusive_ptr<SGxName> root(
        new SGxName(nstd::string("Fan"), new SGxAnimaControl(control.get(), nullptr)));
    // A negative rate counts as playing and is stored as given.
    PlaySceneAnima(root.get(), nstd::string("Fan"), -1);
    EXPECT_TRUE(control->isPlaying());
    EXPECT_EQ(control->rate(), -1);
    // Rate 0 stops the control but leaves the stored rate at -1. The path also differs in case and
    // names the channel outright.
    PlaySceneAnima(root.get(), nstd::string("fan/AnimaControl"), 0);
    EXPECT_FALSE(control->isPlaying());
    EXPECT_EQ(control->rate(), -1);
    // Had this path matched, rate 2 would have started the control again.
    PlaySceneAnima(root.get(), nstd::string("Other"), 2);
    EXPECT_FALSE(control->isPlaying());
}

} // namespace

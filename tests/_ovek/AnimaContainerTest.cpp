// Tests of animation containers: the file layout, what a failed entry leaves, and binding the
// entries to the channels of a scene.
#include "AnimaTestSupport.h"

#include "tesk/_ovek/AnimaContainer.h"
#include "tesk/_ovek/SGxName.h"
#include "tesk/_ovek/SGxPosition.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxVisibility.h"
#include "tesk/core/VfsLoaderXml.h"

#include <sstream>
#include <string>

using namespace Ovek;

namespace {

std::string FloatAnima(const std::string& slot, const std::string& keys)
{
    return "<Anima slot=\"" + slot +
           "\"><Anima.Control/><TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp>"
           "<Range>0 , 1</Range><KeyFrames><Keys>" + keys + "</Keys></KeyFrames></Anima>";
}

const std::string kPositionAnima =
    "<Anima slot=\"./Door/Position\"><Anima.Control/><TypeId>Vec3.KeyFramed</TypeId>"
    "<Clamp>Const , Const</Clamp><Range>0 , 1</Range><KeyFrames><Keys>(0, 0 0 3) (1, 10 20 3)</Keys>"
    "</KeyFrames></Anima>";

std::string ContainerFile(const std::string& control, const std::string& animas)
{
    return "<Anima.Container><Resources><Image id=\"x\" path=\"x.png\"/></Resources><Anima.Container>" +
           control + "<Animas>" + animas + "</Animas></Anima.Container></Anima.Container>";
}

const std::string kControl =
    "<Anima.Control PlayRate=\"2\" Time=\"0.25\" AbsTime=\"\"><Clamp>Const , Looped</Clamp>"
    "<Range>0 , 1</Range></Anima.Control>";

bool Load(const std::string& xml, AnimaContainerPtr& holder, const char* name = "Anima.Container")
{
    std::istringstream stream(xml);
    VFS::LoaderXml ar(stream, tesk::vfs::Path("anims\\door.xml"));
    return LoadAnimaContainerRef(ar, holder, name);
}

TEST(AnimaContainer, FileWithControlAndEntries)
{
    AnimaContainerPtr holder;
    ASSERT_TRUE(Load(ContainerFile(kControl, kPositionAnima + FloatAnima("Visibility", "(0, 1) (1, 0)")), holder));
    ASSERT_TRUE(holder && holder->control);
    const AnimaControl& control = *holder->control;
    EXPECT_EQ(control.rate(), 2);
    EXPECT_EQ(control.time(), 0.25f);
    EXPECT_TRUE(control.absoluteTime());
    EXPECT_EQ(control.range().after, AnimaClamp_Looped);
    EXPECT_EQ(control.range().end, 1);
    ASSERT_EQ(holder->entries.size(), 2u);
    EXPECT_EQ(holder->entries[0].path, nstd::string("./Door/Position"));
    EXPECT_EQ(holder->entries[1].path, nstd::string("Visibility"));
    for (const AnimaContainer::Entry& entry : holder->entries)
        EXPECT_EQ(entry.animation->control(), holder->control.get());
}

TEST(AnimaContainer, RefusedAndPartialFiles)
{
    AnimaContainerPtr holder;
    // The container element is the root's first child of that name: an element before it is
    // passed by (and told); a root of another name gives nothing.
    EXPECT_TRUE(Load("<Anima.Container><Resources/><Other/><Anima.Container/></Anima.Container>", holder));
    EXPECT_TRUE(holder);
    holder.reset();
    EXPECT_FALSE(Load("<Scene><Anima.Container/></Scene>", holder));
    EXPECT_FALSE(holder);

    // A failing entry is left out and the read is refused; the entries around it stay.
    const std::string broken = "<Anima slot=\"Scale\"><Anima.Control/><TypeId>Spline</TypeId></Anima>";
    EXPECT_FALSE(Load(ContainerFile(kControl, FloatAnima("Visibility", "(0, 1) (1, 0)") + broken +
                                                  FloatAnima("Visibility", "(0, 0)")),
                      holder));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->entries.size(), 2u);

    // Without "Anima.Control" the search for it passes over "Animas": default control, no entries.
    AnimaContainerPtr bare;
    EXPECT_TRUE(Load("<Anima.Container><Anima.Container><Animas>" + FloatAnima("Visibility", "(0, 1)") +
                         "</Animas></Anima.Container></Anima.Container>",
                     bare));
    ASSERT_TRUE(bare && bare->control);
    EXPECT_TRUE(bare->entries.empty());
    EXPECT_EQ(bare->control->range().before, AnimaClamp_Const);
}

// Animations listed inside the control belong to it, not to the entries.
TEST(AnimaContainer, ControlAnimationsAreNoEntries)
{
    const std::string control = "<Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 1</Range><Animas>" +
                                FloatAnima("", "(0, 5) (1, 6)") + "</Animas></Anima.Control>";
    AnimaContainerPtr holder;
    ASSERT_TRUE(Load(ContainerFile(control, FloatAnima("Visibility", "(0, 1)")), holder));
    ASSERT_EQ(holder->entries.size(), 1u);
    EXPECT_EQ(holder->entries[0].path, nstd::string("Visibility"));
}

struct DoorScene
{
    DoorScene()
    {
        visibility = new SGxVisibility(1, nullptr);
        position = new SGxPosition(Vector3(0, 0, 3), visibility.get());
        root = new SGxVecGroup;
        root->addChild(new SGxName(nstd::string("Door"), position.get()));
    }
    boost::intrusive_ptr<SGxVecGroup> root;
    boost::intrusive_ptr<SGxPosition> position;
    boost::intrusive_ptr<SGxVisibility> visibility;
};

class AnimaContainerBind : public VirtualAnimaClock {};

// "./Door/Position" is looked up from the root; "Visibility" after it names a channel below
// the node found for it.
TEST_F(AnimaContainerBind, RelativePathsFollowTheLastNodeFound)
{
    AnimaContainerPtr holder;
    ASSERT_TRUE(Load(ContainerFile(kControl, kPositionAnima + FloatAnima("Visibility", "(0, 1) (1, 0)")), holder));
    holder->control->setAbsoluteTime(false);
    holder->control->setRate(1);
    holder->control->setClamp(AnimaClamp_Const, AnimaClamp_Const);
    holder->control->setTime(0, false);
    DoorScene scene;
    boost::intrusive_ptr<AnimaControl> control = AnimaContainer::bind(*holder, scene.root.get());
    ASSERT_EQ(control, holder->control);
    control->play();
    NextFrame();
    EXPECT_TRUE(scene.position->animate(0.5f));
    EXPECT_EQ(scene.position->position(), Vector3(5, 10, 3));
    EXPECT_TRUE(scene.visibility->animate(0.5f));
    EXPECT_FLOAT_EQ(scene.visibility->alpha(), 0.5f);
}

TEST_F(AnimaContainerBind, PathsThatLeadNowhereBindNothing)
{
    AnimaContainerPtr holder;
    ASSERT_TRUE(Load(ContainerFile(kControl, FloatAnima("./Window/Visibility", "(0, 1) (1, 0)") +
                                                 FloatAnima("Visibility", "(0, 1) (1, 0)")),
                     holder));
    DoorScene scene;
    AnimaContainer::bind(*holder, scene.root.get());
    for (const AnimaContainer::Entry& entry : holder->entries)
        EXPECT_EQ(entry.animation->animator(), nullptr);
    // Without a leading "./" the first path is looked up from the root as written.
    AnimaContainerPtr direct;
    ASSERT_TRUE(Load(ContainerFile(kControl, FloatAnima("Door/Visibility", "(0, 1) (1, 0)")), direct));
    AnimaContainer::bind(*direct, scene.root.get());
    EXPECT_EQ(direct->entries[0].animation->animator(), &scene.visibility->animator());
}

} // namespace

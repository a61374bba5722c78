// Reading a level's description records.
#include <gtest/gtest.h>

#include "Events/ContentError.h"
#include "GAME/LevelContent.h"
#include "tesk/core/Generator.h"
#include "tesk/core/VfsLoaderXml.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks how LevelContent turns the XML records of a level into its lists, settings and action
// bundles. Before each test the fixture reads level_content.xml into a fresh content named "hall",
// handing the children of Scene to Load and those of GameObjects to LoadItems. Elements neither
// reader takes are noted by tag, and content errors are caught in this list through a listener.
// Most tests only look at the result; a few feed one more element from a string into the same
// content.
std::vector<std::string> gErrors;

class LevelContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives the fixture, so errors of the test before would still be in it.
        gErrors.clear();
        // The lambda captures nothing, which is why the list stands outside the class. The
        // listener it replaces is kept, to be put back in TearDown.
        mPrevious = SetContentErrorListener([](const char* text) { gErrors.emplace_back(text); });
        // Name and folder must be set before reading: short names are qualified with the one, as
        // in hall.shell, and animation paths are built on the other, as in loc\hall\gull.
        mContent.levelName = "hall";
        mContent.levelFolder = "loc\\hall\\";
        std::ifstream in(std::string(TESK_TEST_DATA_DIR) + "/level_content.xml", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::istringstream stream(text.str());
        VFS::LoaderXml ar(stream, tesk::vfs::Path("loc\\hall\\gameobjects.xml"));
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on content that
        // was not read.
        ASSERT_TRUE(ar.enterSection("Level"));
        ReadSection(ar, "Scene", &LevelContent::Load);
        ReadSection(ar, "GameObjects", &LevelContent::LoadItems);
        ar.leaveSection();
    }
    void TearDown() override { SetContentErrorListener(mPrevious); }

    // Hands every child of the section to the reader and notes the unrecognised ones.
    void ReadSection(VFS::IOArchive& ar, const char* section, bool (LevelContent::*read)(VFS::IOArchive&))
    {
        ASSERT_TRUE(ar.enterSection(section));
        while (ar.enterNextSection()) {
            // The reader's result says whether it knows the element. The tag has to be noted
            // before the section is left, while the archive still stands on it.
            if (!(mContent.*read)(ar))
                mUnrecognised.emplace_back(ar.tagName());
            ar.leaveSection();
        }
        ar.leaveSection();
        ar.leaveSection();
    }

    LevelContent mContent;
    std::vector<std::string> mUnrecognised;
    ContentErrorListener mPrevious = nullptr;
};

TEST_F(LevelContentTest, UnknownElementsAreLeftToTheCaller)
{
    // The order is that of reading: Scene first, then GameObjects. Game objects are not part of
    // this content, so their element too comes back to the caller.
    EXPECT_EQ(mUnrecognised, (std::vector<std::string>{"Elsewhere", "GameObject"}));
}

TEST_F(LevelContentTest, HiddenObjectNamesAreQualifiedAndCollapse)
{
    // The set holds a name once however often it is listed. A name of another level keeps its own
    // prefix, as other.feather does.
    EXPECT_EQ(mContent.hiddenObjects, (std::set<nstd::string>{"hall.shell", "other.feather"}));
    // The error is searched for and not compared with the whole list, since the same file raises
    // others, such as the one about photos.
    EXPECT_NE(std::find(gErrors.begin(), gErrors.end(), "hall: Hint-> HiddensObject -> 'name' is empty"),
              gErrors.end());
}

TEST_F(LevelContentTest, PhotoPoints)
{
    ASSERT_EQ(mContent.photoPoints.size(), 2u);
    EXPECT_EQ(mContent.photoPoints[0].name, "hall.footprints");
    EXPECT_EQ(mContent.photoPoints[0].path, "photos\\prints");
    ASSERT_TRUE(mContent.photoPoints[0].bundle);
    EXPECT_EQ(mContent.photoPoints[0].bundle->dones[0].obj_name, "hall.sand");
    EXPECT_FALSE(mContent.photoPoints[1].bundle) << "a photo without actions holds no bundle";
    // The lookup returns the very bundle the photo point owns, not a copy, so the pointer is good
    // only as long as the content keeps that point.
    EXPECT_EQ(mContent.PhotoBundle("hall.footprints"), mContent.photoPoints[0].bundle.get());
    EXPECT_NE(std::find(gErrors.begin(), gErrors.end(), "hall: Photo -> 'name' or 'path' is empty"), gErrors.end());
}

TEST_F(LevelContentTest, TriggersHoldOnlyBundlesWithActions)
{
    ASSERT_TRUE(mContent.triggers[LevelContent::kEnter]);
    EXPECT_TRUE(mContent.triggers[LevelContent::kEnter]->showHUDs[0].show);
    // A trigger without actions stays null, so whoever reads the array directly must test it
    // first; RunTrigger does that itself.
    EXPECT_FALSE(mContent.triggers[LevelContent::kLeave]);
    ASSERT_TRUE(mContent.triggers[LevelContent::kOrbOn]) << "trigger names compare without regard to case";
    // The default object name of a trigger is the level's: hall.lens here, written out.
    EXPECT_EQ(mContent.triggers[LevelContent::kOrbOn]->states[0].obj_name, "hall.lens");
    // Running an empty trigger does nothing.
    mContent.RunTrigger(LevelContent::kLeave);
}

TEST_F(LevelContentTest, TheLastJigsawSettingsHold)
{
    ASSERT_TRUE(mContent.jigsaw);
    EXPECT_EQ(mContent.jigsaw->pieceCount, 0);
    EXPECT_EQ(mContent.jigsaw->delta, 4);
    EXPECT_EQ(mContent.jigsaw->speed, 2);
    EXPECT_FALSE(mContent.jigsaw->rotation);
    EXPECT_TRUE(mContent.jigsaw->auto_solve_obj_name.empty());
    EXPECT_EQ(mContent.jigsaw->rect, (Fendle::TRect<int>{75, 185, 50, 31}));
}

TEST_F(LevelContentTest, AnimationsAreNamedPlacedAndConverted)
{
    ASSERT_EQ(mContent.animations.size(), 3u);
    const AnimaInfo& plain = mContent.animations[0];
    EXPECT_EQ(plain.name, "hall.gull");
    // The path is the level's folder with the animation's name put after it.
    EXPECT_EQ(plain.path, "loc\\hall\\gull");
    EXPECT_EQ(plain.rows, 1);
    EXPECT_EQ(plain.animation, AnimaInfo::kOnce);

    const AnimaInfo& odd = mContent.animations[1];
    EXPECT_EQ(odd.name, "birds.gull") << "a path with a dot names the animation unchanged";
    EXPECT_EQ(odd.rows, 1);
    EXPECT_EQ(odd.cols, 1);
    EXPECT_EQ(odd.animation, AnimaInfo::kOnce) << "without fps the animation attribute is ignored";
    // Angles are kept in radians: 3.14159 is a half turn and 1.5708 a quarter. The expected values
    // are rounded, hence the tolerance.
    EXPECT_NEAR(odd.angle, 3.14159f, 1e-4f);
    EXPECT_FLOAT_EQ(odd.rot_phase, 180.0f);
    EXPECT_NEAR(odd.rot_sector, 1.5708f, 1e-4f);
    EXPECT_EQ(odd.rot_type, AnimaInfo::kRotSine);
    EXPECT_EQ(odd.blend, AnimaInfo::kBlendAdd);
    EXPECT_EQ(odd.parent, "hall.mast");

    const AnimaInfo& wave = mContent.animations[2];
    EXPECT_EQ(wave.name, "sea.wave");
    EXPECT_EQ(wave.animation, AnimaInfo::kLooped);
    EXPECT_EQ(wave.pos, (Vector3{1, 2, 3}));
    EXPECT_EQ(wave.rect, (Fendle::TRect<int>{1, 2, 3, 4}));
    // A blend name that does not match exactly falls back to no blending.
    EXPECT_EQ(wave.blend, AnimaInfo::kBlendNone) << "blend names compare exactly";
}

TEST_F(LevelContentTest, AnAnimaInsideAGameObjectTakesTheObjectsName)
{
    std::istringstream stream("<Anima path='door_swing' name='whatever'/>");
    VFS::LoaderXml ar(stream, tesk::vfs::Path("x.xml"));
    ASSERT_TRUE(ar.enterNextSection());
    // The name handed in wins over the element's own attribute, so the animation can later be
    // found by its object.
    mContent.LoadAnima(ar, "hall.door");
    // The new animation is appended after the three from the file, so it is the last one.
    EXPECT_EQ(mContent.animations.back().name, "hall.door");
}

TEST_F(LevelContentTest, SceneAndParticleItems)
{
    ASSERT_EQ(mContent.sceneItems.size(), 2u);
    const ToSGxObj& empty = *mContent.sceneItems[0];
    // An empty name stays empty; the level's prefix is not put before it.
    EXPECT_TRUE(empty.name.empty());
    EXPECT_TRUE(empty.path.empty());
    EXPECT_TRUE(empty.parent.empty());
    EXPECT_EQ(empty.pos, (Vector3{0, 0, 0}));
    // The list holds plain scene items and particle systems through one base type, and only the
    // cast tells them apart.
    const auto* spray = dynamic_cast<const PSysToSGxObj*>(mContent.sceneItems[1].get());
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->name, "hall.spray");
    EXPECT_EQ(spray->parent, "hall.rock");
    // Unlike an animation's path, this one does not get the level's folder in front.
    EXPECT_EQ(spray->path, "ps\\spray");
    EXPECT_EQ(spray->pos, (Vector3{5, 6, 0}));
    EXPECT_EQ(spray->size, (TVector2<float>{7, 8}));
}

TEST_F(LevelContentTest, ContainerDescriptions)
{
    ASSERT_EQ(mContent.containers.size(), 2u);
    const ContainerInfo& drawer = *mContent.containers[0];
    EXPECT_EQ(drawer.name, "hall.drawer");
    EXPECT_EQ(drawer.rect, (Fendle::TRect<int>{400, 350, 200, 100}));
    EXPECT_EQ(drawer.openStartPos, (Fendle::TPoint<int>{20, 10}));
    EXPECT_FALSE(drawer.close);
    EXPECT_FALSE(drawer.openingOnTop);
    // Objects of other levels may be listed too: a name with its own prefix is kept, the rest get
    // this level's.
    EXPECT_EQ(drawer.objectNames, (tesk::vector<nstd::string>{"hall.key", "other.coin"}));
    ASSERT_TRUE(drawer.onOpen);
    EXPECT_EQ(drawer.onOpen->hideGUIButtons[0].id, "hint");
    EXPECT_FALSE(drawer.onClose);
    const ContainerInfo& bare = *mContent.containers[1];
    // Without a rectangle of its own a container gets 300 by 300 around the origin, from -150 to
    // 150 both ways.
    EXPECT_EQ(bare.rect, (Fendle::TRect<int>{-150, -150, 300, 300}));
    EXPECT_TRUE(bare.close);
}

TEST_F(LevelContentTest, DialogPointsWithActionsRunByTextId)
{
    ASSERT_EQ(mContent.dialogPoints.size(), 1u);
    EXPECT_EQ(mContent.dialogPoints[0].text_id, "boat_bye");

    // The subscriber has to exist before the points are run, since it hears only what is sent
    // while it lives.
    struct Tasks : Ovek::Subscriber<GameEvent_TaskList> {
        Tasks() { Ovek::Generator<GameEvent_TaskList>::Instance().Subscribe(this, 0); }
        void OnEvent(GameEvent_TaskList& e) override { ids.push_back(e.id.str()); }
        std::vector<std::string> ids;
    } tasks;
    // No point has this text id, so it must add nothing; the single id expected below covers both
    // calls.
    mContent.RunDialogPoints("other");
    mContent.RunDialogPoints("boat_bye");
    EXPECT_EQ(tasks.ids, std::vector<std::string>{"t1"});
}

TEST_F(LevelContentTest, MissingJigsawSettingsAreReportedEachAndTheReadGoesOn)
{
    // The errors from reading the file in SetUp are dropped, because the whole list is compared
    // here.
    gErrors.clear();
    // Each setting fails in its own way: delta is zero, speed is absent, the solver has a name but
    // no position, and rect gives two numbers of four.
    std::istringstream stream("<JigsawPuzzleMode delta='0' auto_solve_obj_name='solver' rect='1,2'/>");
    VFS::LoaderXml ar(stream, tesk::vfs::Path("x.xml"));
    ASSERT_TRUE(ar.enterNextSection());
    // True means the element was recognised, not that its values are right; those are reported as
    // errors only.
    EXPECT_TRUE(mContent.Load(ar));
    const std::vector<std::string> expected = {
        "hall: JigsawPuzzleMode -> delta is wrong", "hall: JigsawPuzzleMode -> speed is wrong",
        "hall: JigsawPuzzleMode -> auto_solve_obj_pos is wrong", "hall: JigsawPuzzleMode -> rect is wrong"};
    // The order counts as well: the errors come in the order the settings are checked.
    EXPECT_EQ(gErrors, expected);
    EXPECT_EQ(mContent.jigsaw->auto_solve_obj_name, "hall.solver");
}

} // namespace

// The sample game's resource manifest read into the resource manager and loaded group by group.
#include "SoundTestSupport.h"
#include "core/AssertHook.h"

#include "tesk/_fendle/Image.h"
#include "tesk/core/MP.h"
#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/sound/ResourceManager.SoundRes.h"
#include "tesk/sound/VfsResIO.Sound.h"
#include "tesk/_fendle/VfsResSection.h"
#include "tesk/core/VfsLoaderXml.h"
#include "tesk/render/Cursor-Res.h"

#include <sstream>

#include <set>

namespace {

using namespace soundtest;
using Fendle::ResourceManager;
using tesk::sound::AudioMixer;

// GUI prototypes plug in from their own code; this stand-in takes their place: a prototype
// loads when its file opens.
class PrototypeStandIn : public ResourceManager::BaseRes {
public:
    // Gives the base the kind number that the tests later pass to FindRes to look up prototypes.
    PrototypeStandIn() : BaseRes(sKind) {}
    bool Load(ResourceManager::LoadContext& context) override
    {
        // The manifest's path has no extension, so it is added here; the flags let the file come
        // from a package as well.
        auto in = tesk::vfs::Open(tesk::vfs::Path(mPath + ".xml"), tesk::vfs::kOpenRead | tesk::vfs::kOpenPakEntries);
        // Needs both a stream object and one in good state, as a failed open may show in either.
        mLoaded = in && *in;
        return mLoaded || context.Fail("GUI prototype missing: " + mPath);
    }
    void Unload() override { mLoaded = false; }
    // Taken once for the whole program, so all prototypes share one kind, apart from those of
    // other resource types.
    static inline int sKind = ResourceManager::NewKind();
};

// Gives each test a fresh manager over the mounted sample package, or skips the test if the
// content is not built. The factory for "Gui.Widget" is a member, so it is in place before a test
// reads the manifest and stays until the test is over.
class SampleManifestTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        if (!MountSampleGame("base.pak"))
            GTEST_SKIP() << "the sample content is not built";
    }
    void TearDown() override
    {
        // Loaded resources include sounds and come from mounted files, so the manager lets go of
        // them while both systems still stand.
        manager.reset();
        SoundSystemTest::TearDown();
        tesk::vfs::Shutdown();
    }
    // Steps through a group; the number of successful steps.
    int Steps(const char* group, ResourceManager::LoadContext& context)
    {
        manager->BeginGroupLoad(group, context);
        int steps = 0;
        // Stops at the first false, so a count below the group's size means that loading broke
        // off. Callers compare the two and print the context's error.
        while (manager->LoadNextResource(context))
            ++steps;
        return steps;
    }

    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
    ResourceManager::ResFactory<PrototypeStandIn> prototypes{"Gui.Widget"};
};



TEST_F(SampleManifestTest, EveryKindLoadsGroupByGroupWithProgress)
{
    // Catches message boxes and answers them with Ignore; the last line of the test checks that
    // none came up.
    CapturedBoxes boxes(tesk::kIdIgnore);
    ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager->LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    // These sizes mirror the sample manifest, so a resource added to one of these groups there
    // needs a new number here. "Game" has only a lower bound, and its real size is compared with
    // the steps taken later.
    EXPECT_EQ(manager->GetGroupSize("Init"), 9);
    EXPECT_EQ(manager->GetGroupSize("Cursors"), 8);
    EXPECT_EQ(manager->GetGroupSize("Cursors-Std"), 12);
    EXPECT_EQ(manager->GetGroupSize("Cursors-Big"), 12);
    const int gameSize = manager->GetGroupSize("Game");
    EXPECT_GT(gameSize, 30);

    ResourceManager::LoadContext context;
    EXPECT_EQ(Steps("Init", context), 9) << context.error;
    // The title screen's developer start widget is there before the group "Game" loads.
    ResourceManager::BaseRes* startWidget = manager->FindRes("GUI_DEBUG_START", PrototypeStandIn::sKind);
    ASSERT_NE(startWidget, nullptr);
    EXPECT_TRUE(startWidget->mLoaded);
    EXPECT_EQ(manager->GetString("STR_COMMON", "#0").empty(), false);
    Fendle::Font* system = manager->GetLoadedFont("FONT_SYS");
    Fendle::Font* develop = manager->GetLoadedFont("FONT_DEVELOP_TEXT_12");
    ASSERT_NE(develop, nullptr);
    // Equal height is not enough: the two ids must lead to separate font objects.
    EXPECT_NE(develop, system);
    EXPECT_EQ(develop->mHeight, system->mHeight);
    // The big cursor set, chosen: its weak ids are linked, then it loads.
    EXPECT_FALSE(manager->FindRes("IMAGE_CURSOR_POINTER", ResourceManager::kAny));
    // Has to come before the images are asked for by id: the check just above shows that the
    // pointer image cannot be found until then.
    manager->FindGroup("Cursors-Big")->LinkIds();
    EXPECT_EQ(Steps("Cursors-Big", context), 12) << context.error;
    boost::intrusive_ptr<Fendle::Image> pointer = manager->GetImageIfLoaded("IMAGE_CURSOR_POINTER");
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->GetCols(), 4);
    EXPECT_EQ(pointer->GetWidth(), 192);

    EXPECT_EQ(Steps("Game", context), gameSize) << context.error;
    EXPECT_FALSE(context.failed);
    tesk::sound::SoundRef gull = manager->GetLoadedSound("SOUND_GULL");
    ASSERT_TRUE(gull);
    EXPECT_FLOAT_EQ(gull->mDefaultVolume, 0.6f);
    EXPECT_FLOAT_EQ(gull->mDefaultPan, -0.3f);
    EXPECT_FLOAT_EQ(manager->GetLoadedSound("SOUND_DOOR")->mDefaultVolume, 1.0f);
    EXPECT_EQ(manager->GetLoadedFont("FONT_DIALOG")->mLineSpacing, 10);
    EXPECT_EQ(manager->GetLoadedFont("FONT_INK")->mLineSpacing, 4);
    EXPECT_EQ(manager->GetLoadedFont("FONT_TOOLTIP")->mCharSpacing, 0);
    // Asking for the string kind is what makes this unchecked cast valid.
    auto* credits = static_cast<ResourceManager::StringRes*>(manager->FindRes("GUI_CREDITS_LINE", ResourceManager::kString));
    EXPECT_EQ(credits->mValue.str(), "Made by the Vantrel team\nwith tools of its own");
    EXPECT_EQ(manager->GetImageIfLoaded("IMAGE_FX_GLINT")->GetAnim()->GetDelay(), 90);
    EXPECT_NE(manager->FindRes("PS_SPARKLE", ResourceManager::kPSystem), nullptr);
    EXPECT_GT(manager->GetImageIfLoaded("IMAGE_VIDEO_INTRO")->GetWidth(), 0);
    EXPECT_TRUE(manager->FindRes("GUI_LOGBOOK", PrototypeStandIn::sKind)->mLoaded);
    EXPECT_FALSE(manager->get("SOUND_CHIME").empty());

    EXPECT_EQ(Steps("Cursors", context), 8) << context.error;
    EXPECT_NE(CursorRes::CursorOf(manager->FindRes("CURSOR_CONTAINER", CursorRes::Kind())), nullptr);
    EXPECT_NE(CursorRes::CursorOf(manager->FindRes("CURSOR_JUMP_DOWN", CursorRes::Kind())), nullptr);
    EXPECT_NE(CursorRes::CursorOf(manager->FindRes("CURSOR_JUMP_ISPY", CursorRes::Kind())), nullptr);
    EXPECT_NE(CursorRes::CursorOf(manager->FindRes("CURSOR_DIARY_OBJ_OVER", CursorRes::Kind())), nullptr);
    manager->ReleaseGroup("");
    // The local pointer still keeps the image itself alive; what must be gone is the manager's own
    // hold on it.
    EXPECT_FALSE(manager->GetImageIfLoaded("IMAGE_CURSOR_POINTER"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SampleManifestTest, ContentFilesReachTheManagerFirst)
{
    ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager->LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    // The paths are chosen to show who answers. SOUND_GULL and IMAGE_LOGO are ids the manager
    // knows, but here they name another sound and a file called "nowhere"; LOCAL is known to this
    // section alone.
    std::istringstream stream(R"(<Scene><Resources>
        <Sound id="SOUND_GULL" path="door"/><Sound id="LOCAL" path="chime" volume="0.25" pan="0.5"/>
        <Image id="IMAGE_LOGO" path="nowhere"/></Resources></Scene>)");
    // The document's own path matters: its folder "sounds" turns the short path "chime" into
    // "sounds/chime".
    VFS::LoaderXml ar(stream, tesk::vfs::Path("sounds\\scene.xml"));
    ASSERT_TRUE(ar.enterSection("Scene"));
    // The section works with a plain pointer to the manager, which the fixture keeps alive longer.
    VFS::ResSection section(manager.get());
    ASSERT_TRUE(section.Load(ar, "Resources"));
    ASSERT_EQ(section.Resources().size(), 3u);

    // The manager's sound wins over the path "door" written in the section.
    EXPECT_EQ(VFS::SoundRes::GetSound(section.get("SOUND_GULL")), manager->GetSound("SOUND_GULL"));
    tesk::sound::SoundRef local = VFS::SoundRes::GetSound(section.get("LOCAL"));
    ASSERT_TRUE(local);
    // The section gives the same shared object that a lookup by name does, so the volume and pan
    // from the XML become defaults for other users of that sound too.
    EXPECT_EQ(local, tesk::sound::Sound::Get("sounds/chime", tesk::sound::kEffect));
    EXPECT_FLOAT_EQ(local->mDefaultVolume, 0.25f);
    EXPECT_FLOAT_EQ(local->mDefaultPan, 0.5f);
    // No group was loaded in this test, so it is this request that loads the logo, from the
    // manager's own path. The check with GetImageIfLoaded therefore has to come after it.
    boost::intrusive_ptr<Fendle::Image> logo = VFS::AnyToImage(section.get("IMAGE_LOGO"));
    EXPECT_TRUE(logo);
    EXPECT_EQ(logo, manager->GetImageIfLoaded("IMAGE_LOGO"));
}

} // namespace

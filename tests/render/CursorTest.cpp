// Image cursors: frame timing, and cursor entries of resource manifests.
#include "_fendle/ImageFixtures.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/render/ImageCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Fendle::ResourceManager;

TEST(ImageCursor, FirstCelStaysASecondThenEachFurtherOne75Ms)
{
    tesk::ImageCursor cursor;
    cursor.mFrameCount = 4;
    cursor.mDefaultDelay = CursorRes::kDelay;
    cursor.mDelays = {CursorRes::kFirstDelay, CursorRes::kDelay, CursorRes::kDelay, CursorRes::kDelay};
    std::vector<int> callsPerCel;
    unsigned cel = cursor.mFrame;
    int calls = 0;
    while (callsPerCel.size() < 5) {
        cursor.Update(20);
        ++calls;
        if (cursor.mFrame != cel) {
            callsPerCel.push_back(calls);
            calls = 0;
            cel = cursor.mFrame;
        }
    }
    EXPECT_EQ(callsPerCel, (std::vector<int>{50, 4, 4, 4, 50}));
    EXPECT_EQ(cursor.mFrame, 1u);
}

class CursorResTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        const auto strip = imagetest::MagickFiles::Get().Make("strip.png", "-size 16x4 xc:blue", "PNG32:");
        vfstest::WriteFile(Dirs() / "cursors/strip.png", vfstest::ReadFile(strip));
        vfstest::WriteFile(Dirs() / "m.xml", R"(<?xml version="1.0"?>
<ResourceManifest>
<Resources id="Cursors">
<Image id="IMAGE_STRIP" path="cursors/strip" cols="4"/>
<Cursor id="CURSOR_HAND" path="IMAGE_STRIP" hotspot="11,3"/>
<Cursor id="CURSOR_BAD" path="IMAGE_STRIP" hotspot="x,7"/>
<Cursor id="CURSOR_COPY" path="!ref:CURSOR_HAND"/>
<Ref id="CURSOR_ALIAS" path="CURSOR_HAND"/>
</Resources>
<Resources id="Broken"><Cursor id="CURSOR_LOST" path="!ref:CURSOR_NONE"/><Cursor id="CURSOR_FILE" path="no/file"/></Resources>
</ResourceManifest>
)");
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        ResourceManager::ParseContext context;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), context)) << context.error;
    }
    ResourceManager manager;
};

TEST_F(CursorResTest, CursorEntriesBecomeImageCursors)
{
    ResourceManager::LoadContext context;
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("CURSOR_HAND", ResourceManager::kAny)), nullptr);
    ASSERT_TRUE(manager.LoadGroup("Cursors", context)) << context.error;
    auto* hand = dynamic_cast<tesk::ImageCursor*>(CursorRes::CursorOf(manager.FindRes("CURSOR_HAND", ResourceManager::kAny)));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->mFrameCount, 4u);
    EXPECT_EQ(hand->mHotspotX, 11);
    EXPECT_EQ(hand->mHotspotY, 3);
    EXPECT_EQ(hand->mDelays, (std::vector<uint32_t>{60000, 4500, 4500, 4500}));
    EXPECT_EQ(hand->mImage, manager.GetImageIfLoaded("IMAGE_STRIP"));
    auto* bad = static_cast<CursorRes*>(manager.FindRes("CURSOR_BAD", CursorRes::Kind()));
    EXPECT_EQ(bad->mHotspotX, 0);
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("CURSOR_COPY", ResourceManager::kAny)), hand);
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("CURSOR_ALIAS", ResourceManager::kRef)), hand);
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("IMAGE_STRIP", ResourceManager::kAny)), nullptr);
    EXPECT_EQ(CursorRes::CursorOf(nullptr), nullptr);

    tesk::ImageCursor empty;
    empty.Show();
    EXPECT_FALSE(empty.IsShown());

    EXPECT_FALSE(manager.LoadGroup("Broken", context));
    EXPECT_EQ(context.error.str(), "Cursor Ref not found: !ref:CURSOR_NONE");
    ResourceManager::LoadContext file;
    EXPECT_EQ(manager.LoadRes("CURSOR_FILE", CursorRes::Kind()), nullptr);
}

} // namespace

// Image cursors: frame timing; pointer files and the built-in dragging hand; cursor
// entries of resource manifests.
#include "_fendle/ImageFixtures.h"
#include "core/VfsFixture.h"
#include "render/CursorFileFixtures.h"
#include "tesk/_fendle/ResourceManager.Res.h"
#include "tesk/render/Cursor-Res.h"
#include "tesk/render/DraggingCursor.h"
#include "tesk/render/ImageCursor.h"
#include "tesk/render/WinCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Fendle::ResourceManager;

// Drives the cursor by hand, without an image: the timing depends only on the frame count and the
// delays.
TEST(ImageCursor, FirstCelStaysASecondThenEachFurtherOne75Ms)
{
    tesk::ImageCursor cursor;
    cursor.mFrameCount = 4;
    cursor.mDefaultDelay = CursorRes::kDelay;
    cursor.mDelays = {CursorRes::kFirstDelay, CursorRes::kDelay, CursorRes::kDelay, CursorRes::kDelay};
    std::vector<int> callsPerCel;
    unsigned cel = cursor.mFrame;
    int calls = 0;
    // Five changes are one full round of the four cels and one more, which shows that the long
    // first delay applies again after the wrap. The loop ends only through changes of mFrame; a
    // cursor that stood still would keep it running.
    while (callsPerCel.size() < 5) {
        cursor.Update(20);
        ++calls;
        if (cursor.mFrame != cel) {
            callsPerCel.push_back(calls);
            calls = 0;
            cel = cursor.mFrame;
        }
    }
    // A second is 50 calls of 20 ms. 75 ms would be 3.75 calls, so the change shows on the fourth.
    // Five changes from cel 0 lead over 1, 2, 3 and 0 to cel 1.
    EXPECT_EQ(callsPerCel, (std::vector<int>{50, 4, 4, 4, 50}));
    EXPECT_EQ(cursor.mFrame, 1u);
}

// Writes image, pointer files and manifest into the test's data directory, mounts it and parses
// the manifest. No group is loaded here, so a test can look at entries before and after loading.
class CursorResTest : public vfstest::VfsTest {
protected:
    void SetUp() override
    {
        VfsTest::SetUp();
        // 16 x 4 pixels in four columns give four cels of 4 x 4.
        const auto strip = imagetest::MagickFiles::Get().Make("strip.png", "-size 16x4 xc:blue", "PNG32:");
        vfstest::WriteFile(Dirs() / "cursors/strip.png", vfstest::ReadFile(strip));
        vfstest::WriteFile(Dirs() / "cursors/flat.png", vfstest::ReadFile(strip));
        // The two lamp files differ in kind, one still and red, one animated, so that a test can
        // tell which extension was tried first.
        WritePointerFile("cursors/lamp.cur", cursortest::SolidCursor(0xFFFF0000, 1, 0));
        WritePointerFile("cursors/lamp.ani", cursortest::AniFile(cursortest::TwoFrames()));
        WritePointerFile("cursors/spin.ani", cursortest::AniFile(cursortest::TwoFrames()));
        // A decoy: it would be found if ".cur" were added to the path "cursors/spin.ANI", which
        // already has its extension.
        WritePointerFile("cursors/spin.ANI.cur", cursortest::SolidCursor(0xFF00FF00));
        WritePointerFile("cursors/broken.cur", cursortest::Bytes{'n', 'o', 't', ' ', 'a', ' ', 'c', 'u', 'r'});
        // 16 KB and more: a file read in several blocks.
        std::vector<uint32_t> shades(64 * 64, 0xFF102030u);
        // The colours alone take 64 * 64 * 4 = 16384 bytes, to which headers and mask are added.
        // One pixel differs from the rest so that its place can be checked.
        shades.back() = 0xFF405060u;
        WritePointerFile("cursors/big.cur", cursortest::CursorFile({{64, 64, 0, 0,
            cursortest::Bitmap(64, 64, 32, shades, std::vector<int>(64 * 64, 0))}}));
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
<Resources id="Odd"><Image id="IMAGE_FLAT" path="cursors/flat" rows="-1" cols="2"/>
<Cursor id="CURSOR_FLAT" path="IMAGE_FLAT"/></Resources>
<Resources id="Files"><Cursor id="CURSOR_LAMP" path="cursors/lamp"/></Resources>
</ResourceManifest>
)");
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // parsed manifest.
        ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
        ResourceManager::ParseContext context;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), context)) << context.error;
    }
    void WritePointerFile(const char* name, const cursortest::Bytes& bytes)
    {
        // Built from a pair of iterators, the string keeps the zero bytes that such files are full
        // of.
        vfstest::WriteFile(Dirs() / name, std::string(bytes.begin(), bytes.end()));
    }

    ResourceManager manager;
};

TEST_F(CursorResTest, CursorEntriesBecomeImageCursors)
{
    ResourceManager::LoadContext context;
    // An entry has no cursor until it is loaded, and asking for it then gives null, not an error.
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("CURSOR_HAND", ResourceManager::kAny)), nullptr);
    ASSERT_TRUE(manager.LoadGroup("Cursors", context)) << context.error;
    auto* hand = dynamic_cast<tesk::ImageCursor*>(CursorRes::CursorOf(manager.FindRes("CURSOR_HAND", ResourceManager::kAny)));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->mFrameCount, 4u);
    EXPECT_EQ(hand->mHotspotX, 11);
    EXPECT_EQ(hand->mHotspotY, 3);
    // Delays count in sixtieths of a millisecond: 60000 is one second and 4500 is 75 ms. There is
    // one per cel, the first being the long one.
    EXPECT_EQ(hand->mDelays, (std::vector<uint32_t>{60000, 4500, 4500, 4500}));
    EXPECT_EQ(hand->mImage, manager.GetImageIfLoaded("IMAGE_STRIP"));
    // The hot spot "x,7" is no pair of numbers. The entry still loads with the rest of its group,
    // and its x becomes 0.
    auto* bad = static_cast<CursorRes*>(manager.FindRes("CURSOR_BAD", CursorRes::Kind()));
    EXPECT_EQ(bad->mHotspotX, 0);
    // A copy and an alias both lead to the very same cursor object, not to an equal one.
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("CURSOR_COPY", ResourceManager::kAny)), hand);
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("CURSOR_ALIAS", ResourceManager::kRef)), hand);
    EXPECT_EQ(CursorRes::CursorOf(manager.FindRes("IMAGE_STRIP", ResourceManager::kAny)), nullptr);
    EXPECT_EQ(CursorRes::CursorOf(nullptr), nullptr);

    tesk::ImageCursor empty;
    empty.Show();
    EXPECT_FALSE(empty.IsShown());

    // One entry that cannot be resolved fails the whole group, and the error names the entry and
    // its place in the manifest. The context can be used again afterwards, as the group "Odd"
    // shows.
    EXPECT_FALSE(manager.LoadGroup("Broken", context));
    EXPECT_EQ(context.error.str(), "Cursor Ref not found: !ref:CURSOR_NONE (resource CURSOR_LOST of m.xml, line 10)");
    ResourceManager::LoadContext file;
    EXPECT_EQ(manager.LoadRes("CURSOR_FILE", CursorRes::Kind()), nullptr);

    // Rows below 1 count as one row, as when the cels are drawn.
    ASSERT_TRUE(manager.LoadGroup("Odd", context)) << context.error;
    auto* flat = dynamic_cast<tesk::ImageCursor*>(CursorRes::CursorOf(manager.FindRes("CURSOR_FLAT", ResourceManager::kAny)));
    ASSERT_NE(flat, nullptr);
    // Rows of -1 count as 1, so 1 * 2 columns make two cels, and the delays have to match that
    // number.
    EXPECT_EQ(flat->mFrameCount, 2u);
    EXPECT_EQ(flat->mDelays.size(), 2u);
}

// Keeps only the latest cursor alive. The pointer it returns is valid until the next call, so a
// caller must finish with one cursor before asking for another. Null means no file was found or
// the cursor is of another class.
const tesk::WinCursor* FileCursor(const char* path)
{
    static boost::intrusive_ptr<tesk::Cursor> held;
    held = tesk::LoadCursorFile(tesk::vfs::Path(path));
    return dynamic_cast<const tesk::WinCursor*>(held.get());
}

TEST_F(CursorResTest, PointerFilesAreFoundByTheirExtensions)
{
    // Without an extension ".cur" is tried before ".ani".
    const tesk::WinCursor* lamp = FileCursor("cursors/lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->Frames().pictures.size(), 1u);
    EXPECT_EQ(lamp->Frames().pictures[0].pixels[0], 0xFFFF0000u);
    EXPECT_EQ(lamp->Frames().pictures[0].hotspotX, 1);
    // A path that has its extension, in any case, is used as it stands.
    const tesk::WinCursor* spin = FileCursor("cursors/spin.ANI");
    ASSERT_NE(spin, nullptr);
    // Three steps come from the animated spin.ani; the decoy is a still cursor and would have
    // none.
    EXPECT_EQ(spin->Frames().steps.size(), 3u);
    EXPECT_EQ(FileCursor("cursors/none"), nullptr);
    // A file that is found but cannot be read gives a cursor without pictures.
    const tesk::WinCursor* broken = FileCursor("cursors/broken");
    // Unlike a path without a file, which gives null, a damaged file gives an object. Callers must
    // check for pictures before they use the first one.
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->Frames().pictures.empty());
    FileCursor("");
    // A file read in several blocks arrives whole: its last pixel (the first row stored) is there.
    const tesk::WinCursor* big = FileCursor("cursors/big");
    ASSERT_NE(big, nullptr);
    ASSERT_EQ(big->Frames().pictures.size(), 1u);
    EXPECT_EQ(big->Frames().pictures[0].pixels.back(), 0xFF405060u);

    ResourceManager::LoadContext context;
    ASSERT_TRUE(manager.LoadGroup("Files", context)) << context.error;
    // A path that names a pointer file gives a WinCursor, where an image id gave an ImageCursor.
    // The red pixel shows that ".cur" is preferred here too.
    auto* entry = dynamic_cast<tesk::WinCursor*>(CursorRes::CursorOf(manager.FindRes("CURSOR_LAMP", ResourceManager::kAny)));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Frames().pictures[0].pixels[0], 0xFFFF0000u);
}

TEST(DraggingCursor, GrabbingHandWithItsHotSpot)
{
    const tesk::CursorFrames frames = tesk::DraggingCursorFrames();
    ASSERT_EQ(frames.pictures.size(), 1u);
    const auto& p = frames.pictures[0];
    EXPECT_EQ(p.width, 32);
    EXPECT_EQ(p.height, 32);
    EXPECT_EQ(p.hotspotX, 15);
    EXPECT_EQ(p.hotspotY, 10);
    // Rows are stored top to bottom without gaps, so (15, 4) is pixel 4 * 32 + 15 = 143.
    auto at = [&p](int x, int y) { return p.pixels[static_cast<size_t>(y) * 32 + x]; };
    constexpr uint32_t kBlack = 0xFF000000;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    // Row 4: the tip of the second finger; row 14 begins with "#ooo##o"; row 25 the cuff.
    EXPECT_EQ(at(15, 4), kBlack);
    EXPECT_EQ(at(14, 4), 0u);
    // The quoted row starts at x = 6: black there, white from 7 to 9, black again at 10 and 11.
    EXPECT_EQ(at(6, 14), kBlack);
    EXPECT_EQ(at(7, 14), kWhite);
    EXPECT_EQ(at(10, 14), kBlack);
    EXPECT_EQ(at(13, 25), kBlack);
    EXPECT_EQ(at(21, 25), kBlack);
    EXPECT_EQ(at(22, 25), 0u);
    // Counts the drawn pixels, since a picture that is wholly transparent would pass the bounds
    // check without a single comparison.
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (at(x, y) != 0) {
                ++drawn;
                EXPECT_TRUE(y >= 4 && y <= 25 && x >= 6 && x <= 23) << x << "," << y;
            }
    EXPECT_GT(drawn, 0);
}

} // namespace

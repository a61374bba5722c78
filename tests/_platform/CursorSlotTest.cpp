// Cursor slots: found by name (the fixed names with their prefixes, then the custom
// names), filled with the system cursors and from the "Cursors" group, shown per slot
// inside the window and animated by the frame loop.
#include "AppFixture.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/render/Cursor.h"
#include "tesk/render/ImageCursor.h"
#include "tesk/render/WinCursor.h"

#include <cstdlib>

using namespace testapp;

namespace {

// Shows how a name becomes a slot number: case is ignored and fixed names match with or without
// their prefixes, but a name added later matches only as a whole.
TEST_F(AppTest, CursorNamesFindTheirSlots)
{
    // The fixed names end at slot 12 ("CUSTOM"), so added names count on from 13, and the call
    // returns the slot the name received.
    EXPECT_EQ(app->AddCustomCursorName("CURSOR_CONTAINER"), 13);
    EXPECT_EQ(app->AddCustomCursorName("IMAGE_CUSTOM_LAMP"), 14);
    // "CURSOR_CONTAINER" was added whole, so "cursor_container" finds 13 while "CONTAINER" finds
    // nothing. A prefix with no name after it, an empty name and null all give -1.
    const std::pair<const char*, int> cases[] = {
        {"HAND", 1},
        {"hand", 1},
        {"Cursor_Hand", 1},
        {"IMAGE_CUSTOM_CURSOR_HAND", 1},
        {"image_custom_hand", 1},
        {"CURSOR_NONE", 11},
        {"CUSTOM", 12},
        {"cursor_container", 13},
        {"CONTAINER", -1},
        {"IMAGE_CUSTOM_LAMP", 14},
        {"LAMP", -1},
        {"IMAGE_CUSTOM_", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const auto& [name, slot] : cases)
        EXPECT_EQ(app->FindCursor(name), slot) << (name ? name : "null");
}

// Loads a manifest with more cursors than there are slots, from a folder made for this test, and
// checks which slots were filled.
TEST_F(AppTest, CustomCursorsFillTheirSlotsFromTheCursorsGroup)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "cursor-slots-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so the path may be read from pattern
    // only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "_datadirs");
    // Needs ImageMagick's convert on the PATH; a missing tool ends the test here with a non-zero
    // status.
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red 'PNG32:" + (root / "_datadirs/c.png").string() + "'").c_str()), 0);
    // A cursor's path gives the id of the image entry, while the image's own path is the file name
    // without ".png".
    std::string manifest = "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Cursors\">"
                           "<SetDefaults weak=\"\"/><Image id=\"IMAGE_C\" path=\"c\"/>"
                           "<Cursor id=\"CURSOR_HAND\" path=\"IMAGE_C\" hotspot=\"1,1\"/>"
                           "<Cursor id=\"CURSOR_LAMP\" path=\"IMAGE_C\"/>";
    // IMAGE_C takes 13 and CURSOR_LAMP 14, so extra i gets number 15 + i: extra 16 lands in slot
    // 31 and extra 17 gets 32.
    for (int i = 0; i < 20; ++i)
        manifest += "<Cursor id=\"CURSOR_EXTRA" + std::to_string(i) + "\" path=\"IMAGE_C\"/>";
    manifest += "</Resources></ResourceManifest>\n";
    vfstest::WriteFile(root / "_datadirs/m.xml", manifest);
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
    tesk::vfs::Init();
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    {
        // This block ends before the file system is shut down, so the cursor reference held in it
        // is released first.
        Fendle::ResourceManager& manager = *Fendle::ResourceManager::Get();
        Fendle::ResourceManager::ParseContext context;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), context)) << context.error;
        app->LoadCustomCursors();
        ASSERT_NE(app->GetCursorSlot(1), nullptr);
        // Every entry of the group names a slot; the image entry's slot stays empty.
        EXPECT_EQ(app->FindCursor("IMAGE_C"), 13);
        EXPECT_EQ(app->GetCursorSlot(13), nullptr);
        EXPECT_EQ(app->FindCursor("CURSOR_LAMP"), 14);
        EXPECT_NE(app->GetCursorSlot(14), nullptr);
        // The name is still numbered 32, but slot 31 is the last one that received a cursor.
        EXPECT_EQ(app->FindCursor("CURSOR_EXTRA17"), 32);
        EXPECT_NE(app->GetCursorSlot(31), nullptr);
        EXPECT_EQ(app->GetCursorSlot(32), nullptr);
        // Setting a slot hands back the cursor it held, which the returned pointer keeps alive
        // until the block ends.
        boost::intrusive_ptr<tesk::Cursor> previous = app->SetCursorSlot(1, nullptr);
        EXPECT_NE(previous, nullptr);
        EXPECT_EQ(app->GetCursorSlot(1), nullptr);
        // The app outlives this test body, so its slots are emptied while the mounted folder still
        // exists.
        for (int slot = 0; slot < Fendle::FendleAppBase::kCursorSlots; ++slot)
            app->SetCursorSlot(slot, nullptr);
    }
    tesk::vfs::Shutdown();
    fs::remove_all(root);
}

TEST_F(AppTest, SlotsZeroToTenHoldTheSystemCursors)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    // Indexed by slot number. Slot 2 is the one shown as a picture with its own hot spot instead
    // of a named system shape.
    const char* const shown[] = {"arrow", "hand", "picture 32x32 hot 15,10", "ibeam", "no", "sizeall",
                                 "sizenesw", "sizens", "sizenwse", "sizewe", "wait"};
    for (int slot = 0; slot < 11; ++slot) {
        ASSERT_NE(dynamic_cast<tesk::WinCursor*>(app->GetCursorSlot(slot)), nullptr) << slot;
        app->SetCursorIndex(slot);
        // No frame runs in this test, so the pointer is refreshed by hand after each change of
        // index.
        app->UpdateCursor();
        EXPECT_EQ(app->Backend().ShownPointer(), shown[slot]) << slot;
    }
    EXPECT_EQ(app->GetCursorSlot(11), nullptr);
    EXPECT_EQ(app->GetCursorSlot(12), nullptr);
}

// Records the time the frame loop hands it.
class TimedCursor : public tesk::ImageCursor {
public:
    // One entry per call, so the size also tells whether the loop called at all.
    std::vector<unsigned> updates;
    void Update(unsigned ms) override
    {
        updates.push_back(ms);
        ImageCursor::Update(ms);
    }
};

TEST_F(AppTest, CurrentSlotShowsInsideTheWindowAndTheArrowOutside)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    app->Backend().MouseMove(100, 100);
    // The first pass after Init adds no time; the second one runs a fixed step.
    Pass(20);
    Pass(20);
    // Init chose slot 11 ("NONE"): no pointer at all.
    EXPECT_EQ(app->CursorIndex(), 11);
    EXPECT_EQ(app->Backend().ShownPointer(), "");
    // An empty slot other than 11 shows the arrow.
    app->SetCursorIndex(13);
    app->UpdateCursor();
    EXPECT_EQ(app->Backend().ShownPointer(), "arrow");

    boost::intrusive_ptr<TimedCursor> cursor(new TimedCursor);
    cursor->mImage = Fendle::MemoryImage::Create(8, 8, Fendle::Image::PFxRGBA);
    cursor->mFrameCount = 1;
    // The index is chosen while slot 12 is still empty. Filling the current slot then shows the
    // cursor at once, without a call to UpdateCursor.
    app->SetCursorIndex(12);
    app->SetCursorSlot(12, cursor.get());
    EXPECT_TRUE(cursor->IsShown());
    EXPECT_EQ(app->Backend().ShownPointer(), "");

    // The frame loop hands the shown cursor the time its fixed steps consumed.
    const uint32_t stepsBefore = app->UpdateCount();
    // The 62 ms passed here make three steps of 20 ms, but pacing sleeps may move the clock
    // further since vertical sync is not set, so the total is compared with the counted steps.
    Pass(45);
    Pass(17);
    unsigned total = 0;
    for (unsigned ms : cursor->updates) {
        EXPECT_EQ(ms % 20, 0u);
        total += ms;
    }
    EXPECT_EQ(total, (app->UpdateCount() - stepsBefore) * 20);
    // Without this, a loop that ran no step would pass as 0 == 0.
    EXPECT_GT(total, 0u);

    // x = -5 lies left of the window; the next pass notices it, hides the cursor and stops handing
    // it time.
    app->Backend().WarpPointer(-5, 100);
    Pass(20);
    EXPECT_FALSE(cursor->IsShown());
    EXPECT_EQ(app->Backend().ShownPointer(), "arrow");
    const size_t updatesOutside = cursor->updates.size();
    Pass(40);
    EXPECT_EQ(cursor->updates.size(), updatesOutside);

    // The index was never changed, so coming back inside is enough to show slot 12 again.
    app->Backend().MouseMove(100, 100);
    Pass(20);
    EXPECT_TRUE(cursor->IsShown());
    EXPECT_EQ(app->Backend().ShownPointer(), "");
}

} // namespace

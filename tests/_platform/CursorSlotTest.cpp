// Cursor slots found by name: the fixed names with their prefixes, then the custom names.
#include "AppFixture.h"
#include "core/VfsFixture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/render/Cursor.h"

#include <cstdlib>

using namespace testapp;

namespace {

TEST_F(AppTest, CursorNamesFindTheirSlots)
{
    EXPECT_EQ(app->AddCustomCursorName("CURSOR_CONTAINER"), 13);
    EXPECT_EQ(app->AddCustomCursorName("IMAGE_CUSTOM_LAMP"), 14);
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

TEST_F(AppTest, CustomCursorsFillTheirSlotsFromTheCursorsGroup)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "cursor-slots-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "_datadirs");
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red 'PNG32:" + (root / "_datadirs/c.png").string() + "'").c_str()), 0);
    std::string manifest = "<?xml version=\"1.0\"?>\n<ResourceManifest><Resources id=\"Cursors\">"
                           "<SetDefaults weak=\"\"/><Image id=\"IMAGE_C\" path=\"c\"/>"
                           "<Cursor id=\"CURSOR_HAND\" path=\"IMAGE_C\" hotspot=\"1,1\"/>"
                           "<Cursor id=\"CURSOR_LAMP\" path=\"IMAGE_C\"/>";
    for (int i = 0; i < 20; ++i)
        manifest += "<Cursor id=\"CURSOR_EXTRA" + std::to_string(i) + "\" path=\"IMAGE_C\"/>";
    manifest += "</Resources></ResourceManifest>\n";
    vfstest::WriteFile(root / "_datadirs/m.xml", manifest);
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
    tesk::vfs::Init();
    ASSERT_TRUE(tesk::vfs::MountDataDirs("_datadirs"));
    {
        Fendle::ResourceManager manager;
        Fendle::ResourceManager::ParseContext context;
        ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("m.xml"), context)) << context.error;
        app->LoadCustomCursors();
        ASSERT_NE(app->GetCursorSlot(1), nullptr);
        // Every entry of the group names a slot; the image entry's slot stays empty.
        EXPECT_EQ(app->FindCursor("IMAGE_C"), 13);
        EXPECT_EQ(app->GetCursorSlot(13), nullptr);
        EXPECT_EQ(app->FindCursor("CURSOR_LAMP"), 14);
        EXPECT_NE(app->GetCursorSlot(14), nullptr);
        EXPECT_EQ(app->FindCursor("CURSOR_EXTRA17"), 32);
        EXPECT_NE(app->GetCursorSlot(31), nullptr);
        EXPECT_EQ(app->GetCursorSlot(32), nullptr);
        boost::intrusive_ptr<tesk::Cursor> previous = app->SetCursorSlot(1, nullptr);
        EXPECT_NE(previous, nullptr);
        EXPECT_EQ(app->GetCursorSlot(1), nullptr);
        for (int slot = 0; slot < Fendle::FendleAppBase::kCursorSlots; ++slot)
            app->SetCursorSlot(slot, nullptr);
    }
    tesk::vfs::Shutdown();
    fs::remove_all(root);
}

} // namespace

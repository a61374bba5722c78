// Cursor slots found by name: the fixed names with their prefixes, then the custom names.
#include "AppFixture.h"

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

} // namespace

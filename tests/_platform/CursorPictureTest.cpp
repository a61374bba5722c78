// The sample game's hand cursor on screen: the headless program draws it over the frame at
// the injected mouse position minus its hot spot, and the captured frame matches its golden
// picture (TESK_REGENERATE_GOLDEN=1 writes it again), also when the window is scaled.
#include <filesystem>

#include "AppFixture.h"
#include "_fendle/GoldenPicture.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/core/MP.h"
#include "tesk/core/Vfs.h"
#include "tesk/render/Cursor.h"
#include "tesk/sound/ResourceManager.SoundRes.h"

using namespace testapp;

namespace {

namespace fs = std::filesystem;
using Fendle::ResourceManager;

// The sample's hand cursor and its hot spot ("hotspot" of CURSOR_HAND in the manifest).
constexpr int kHandSlot = 1;
constexpr int kHotspotX = 11;
constexpr int kHotspotY = 3;
constexpr int kCursorSide = 32;
constexpr int kMouseX = 300;
constexpr int kMouseY = 200;

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// GUI prototypes are not drawn here: their entries (the "Init" group holds the title
// screen's start widget) load as empty stand-ins.
class PrototypeEntry : public ResourceManager::BaseRes {
public:
    PrototypeEntry() : BaseRes(sKind) {}
    bool Load(ResourceManager::LoadContext&) override { return true; }
    void Unload() override {}
    static inline const int sKind = ResourceManager::NewKind();
};

class CursorPictureTest : public AppTest {
protected:
    void SetUp() override
    {
        const fs::path game = fs::path(TESK_BUILD_DIR) / "game";
        if (!fs::exists(game / "_datapaks" / "base.pak"))
            GTEST_SKIP() << "the sample content is not built";
        AppTest::SetUp();
        app.reset();
        Fendle::WIN_FendleAppBase::SetRenderFactory(nullptr);  // the program's own renderer
        app = std::make_unique<TestApp>();
        Fendle::FendleAppBase::LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
        tesk::vfs::SetResourceFolder(tesk::vfs::Path(game.c_str(), true));
        tesk::vfs::Init();
        tesk::vfs::MountDataPaks("_datapaks", "");
        tesk::vfs::MountDataDirs("_datadirs");
        Fendle::ResourceManager::SoundRes::Linked();
    }
    void TearDown() override
    {
        AppTest::TearDown();
        tesk::vfs::Shutdown();
    }

    // Runs the program under an input script until the script closes it; the captured frame.
    Frame RunAndCapture(const std::string& script)
    {
        const fs::path file = fs::temp_directory_path() / ("tesk-cursor-" + std::to_string(getpid()) + ".png");
        Fendle::HeadlessDriver driver;
        driver.LoadScript(script + "capture " + file.string() + "\n");
        app->Backend().SetPumpHook([&driver](Fendle::HeadlessBackend& b) { driver.Feed(b); });
        while (app->UpdateAppStep()) {
        }
        Frame captured;
        captured.pixels = goldentest::ReadPng(file, captured.width, captured.height);
        EXPECT_FALSE(captured.pixels.empty());
        fs::remove(file);
        return captured;
    }

    ResourceManager::ResFactory<PrototypeEntry> prototypes{"Gui.Widget"};
};

// Everything outside the cursor's square is the black of the cleared frame, and the pixel
// under the mouse is the hand's fingertip.
void ExpectOnlyTheCursor(const Frame& frame)
{
    const int left = kMouseX - kHotspotX;
    const int top = kMouseY - kHotspotY;
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const bool drawn = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] != 0xFF000000u;
            const bool inSquare = x >= left && x < left + kCursorSide && y >= top && y < top + kCursorSide;
            outside += drawn && !inSquare;
            inside += drawn && inSquare;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 100);
    EXPECT_NE(frame.pixels[size_t(kMouseY) * size_t(frame.width) + size_t(kMouseX)], 0xFF000000u);
}

void ExpectGolden(const Frame& frame, const char* name)
{
    auto picture = Fendle::MemoryImage::Create(frame.width, frame.height, Fendle::Image::PFxRGBA);
    std::memcpy(picture->GetBits(), frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
    goldentest::ExpectGolden(*picture, name);
}

// Loads the sample manifest's "Init" group and its standard cursor set (linked as the game
// links the set a player chose), installs the cursors and chooses the hand.
void ChooseSampleHand(Fendle::FendleAppBase& app)
{
    ResourceManager& manager = *ResourceManager::Get();
    ResourceManager::ParseContext parse;
    ASSERT_TRUE(manager.LoadManifest(tesk::vfs::Path("properties/resources.xml"), parse)) << parse.error;
    ResourceManager::LoadContext load;
    ASSERT_TRUE(manager.LoadGroup("Init", load)) << load.error;
    ResourceManager::Group* standard = manager.FindGroup("Cursors-Std");
    ASSERT_NE(standard, nullptr);
    standard->LinkIds();
    standard->LoadAll();
    app.LoadCustomCursors();
    ASSERT_EQ(app.FindCursor("CURSOR_HAND"), kHandSlot);
    app.SetCursorIndex(kHandSlot);
}

std::string MoveTo(int x, int y)
{
    return "0 move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

} // namespace

TEST_F(CursorPictureTest, HandCursorIsDrawnAtTheMouseMinusItsHotSpot)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    ChooseSampleHand(*app);
    const Frame frame = RunAndCapture(MoveTo(kMouseX, kMouseY) + "100 ");
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);
    EXPECT_EQ(app->Render()->LastMouseX(), kMouseX);
    EXPECT_EQ(app->Render()->LastMouseY(), kMouseY);
    ExpectOnlyTheCursor(frame);
    ExpectGolden(frame, "hand_cursor");
}

// In a window twice the logical size the mouse position is scaled back to logical pixels.
TEST_F(CursorPictureTest, MouseInAScaledWindowIsMappedToLogicalPixels)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    ChooseSampleHand(*app);
    const Frame frame = RunAndCapture("0 resize 2048 1536\n" + MoveTo(2 * kMouseX, 2 * kMouseY) + "100 ");
    EXPECT_EQ(app->Render()->LastMouseX(), kMouseX);
    EXPECT_EQ(app->Render()->LastMouseY(), kMouseY);
    ASSERT_EQ(frame.width, 1024);
    ExpectGolden(frame, "hand_cursor");
}

// The application draws through the renderer over the software device: frames reach the
// back end, render into images, and the headless driver captures them to PNG files.
#include <filesystem>

#include "AppFixture.h"
#include "_fendle/GoldenPicture.h"
#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_platform/HeadlessDriver.h"
#include "tesk/render/Render.h"

using namespace testapp;

namespace {

constexpr uint32_t kMark = 0xFF2040A0u;

// Draws one small rectangle over the widgets.
class DrawingApp : public TestApp {
public:
    void DrawOverWidgets(Fendle::Graphics& g) override
    {
        g.SetColor(Ovek::Color(kMark));
        g.FillRect(100, 50, 8, 4);
    }
};

class AppRenderTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        app.reset();
        Fendle::WIN_FendleAppBase::SetRenderFactory(nullptr);  // the program's own renderer
        app = std::make_unique<DrawingApp>();
        Fendle::FendleAppBase::LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
    }
};

// The mark and its surroundings in rows of the given width.
void ExpectMark(const uint32_t* pixels, int width, const char* where)
{
    auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; };
    EXPECT_EQ(at(100, 50), kMark) << where;
    EXPECT_EQ(at(107, 53), kMark) << where;
    EXPECT_EQ(at(108, 53), 0xFF000000u) << where;
    EXPECT_EQ(at(100, 54), 0xFF000000u) << where;
    EXPECT_EQ(at(99, 50), 0xFF000000u) << where;
}

} // namespace

TEST_F(AppRenderTest, FramesReachTheWindowRenderIntoImagesAndAreCaptured)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    ASSERT_NE(app->Render(), nullptr);
    EXPECT_TRUE(app->Render()->DeviceReady());
    Pass(20);
    Fendle::HeadlessBackend& backend = app->Backend();
    EXPECT_EQ(backend.PresentCount(), 1);
    ASSERT_EQ(backend.FrameWidth(), 1024);
    ASSERT_EQ(backend.FrameHeight(), 768);
    ExpectMark(backend.LastFrame().data(), 1024, "window");

    auto image = Fendle::MemoryImage::Create(1024, 768, Fendle::Image::PFxRGBA);
    image->SetFlags(0);
    ASSERT_TRUE(app->RenderFrame(image.get()));
    EXPECT_EQ(backend.PresentCount(), 1);  // an image frame is not presented
    ExpectMark(static_cast<const uint32_t*>(image->GetBits(true)), 1024, "image");

    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tesk-capture-" + std::to_string(getpid()) + ".png");
    Fendle::HeadlessDriver driver;
    driver.LoadScript("0 capture " + file.string() + "\n");
    backend.SetPumpHook([&driver](Fendle::HeadlessBackend& b) { driver.Feed(b); });
    while (app->UpdateAppStep()) {
    }
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> captured = goldentest::ReadPng(file, width, height);
    std::filesystem::remove(file);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    ExpectMark(captured.data(), 1024, "capture");
}

// Full screen keeps the logical size's back buffer whatever size the window reports: the
// back end scales the frame to the screen.
TEST_F(AppRenderTest, FullScreenFramesKeepTheModeSizeWhenTheWindowResizes)
{
    ASSERT_TRUE(app->Init(0, nullptr));
    app->SwitchScreenMode(0, true, -1);
    Fendle::HeadlessBackend& backend = app->Backend();
    ASSERT_TRUE(backend.IsFullScreen());
    ASSERT_FALSE(app->Render()->Windowed());
    backend.Resize(1920, 1080);
    Pass(20);
    EXPECT_EQ(app->Render()->BackBufferWidth(), 1024);
    EXPECT_EQ(app->Render()->WindowViewport(), Fendle::TRect<int>(0, 0, 1024, 768));
    ASSERT_EQ(backend.FrameWidth(), 1024);
    ExpectMark(backend.LastFrame().data(), 1024, "full screen");
}

// The display's real size decides, in full screen, whether its shape differs from the game's
// (which lets the options offer "keep the picture's shape"). The frame keeps the logical size
// whatever the display: the back end fits it with bars, or stretches it over a display of
// another shape once the picture need not keep its own. A window shows the game's shape.
TEST_F(AppRenderTest, TheDesktopsShapeDecidesWhetherFullScreenCanStretch)
{
    struct Case {
        int width, height;
        bool differs;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1280, 1024, true}, Case{1920, 1080, true}, Case{1024, 768, false},
                          Case{1600, 1200, false}}) {
        app.reset();
        app = std::make_unique<DrawingApp>();
        Fendle::FendleAppBase::LogicalScreen() = Fendle::TRect<int>(0, 0, 1024, 768);
        Fendle::HeadlessBackend& backend = app->Backend();
        backend.SetDesktopSize(c.width, c.height);
        ASSERT_TRUE(app->Init(0, nullptr)) << c.width;
        app->SwitchScreenMode(1, false, -1);
        EXPECT_FALSE(app->DisplayAspectDiffers()) << c.width << ": a window shows the game's own shape";
        app->SwitchScreenMode(0, true, -1);
        EXPECT_EQ(app->DisplayAspectDiffers(), c.differs) << c.width << " x " << c.height;
        EXPECT_FALSE(backend.FullScreenFills()) << c.width << ": the shape kept";
        app->SwitchScreenMode(0, false, -1);
        EXPECT_EQ(backend.FullScreenFills(), c.differs) << c.width << ": stretched where the shapes differ";
        Pass(20);
        EXPECT_EQ(app->Render()->BackBufferWidth(), 1024) << c.width;
        ASSERT_EQ(backend.FrameWidth(), 1024) << c.width;
        ExpectMark(backend.LastFrame().data(), 1024, "full screen");
        app->SwitchScreenMode(0, true, -1);
        EXPECT_FALSE(backend.FullScreenFills()) << c.width;
    }
}

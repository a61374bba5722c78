// The sample game's title scene read from its package, animated on the virtual clock and drawn
// headless through the software device at given times, compared with golden pictures.
// Set TESK_REGENERATE_GOLDEN=1 to write the pictures again (into the test's data folder).
#include "SampleGameSupport.h"
#include "SoftwareRenderSupport.h"
#include "core/AssertHook.h"

#include "tesk/_fendle/Graphics.h"
#include "tesk/_fendle/ImageLib.LoadPNG.h"
#include "tesk/_fendle/MemoryImage.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Ovek;

namespace {

namespace fs = std::filesystem;
using Fendle::ResourceManager;

// The 1024x768 screen drawn at a quarter of its size keeps the pictures small.
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr float kQuarter = 0.25f;
// One frame of the virtual clock.
constexpr uint32_t kFrameMs = 100;
constexpr float kFrameHundredths = 10;

const fs::path kGoldenFolder = fs::path(TESK_TEST_DATA_DIR) / "sample";

bool Regenerating()
{
    const char* value = std::getenv("TESK_REGENERATE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

// The pixels of a PNG file as 0xAARRGGBB words, or none when it cannot be read.
std::vector<uint32_t> ReadPng(const fs::path& path, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    const bool read = int(image.width) == width && int(image.height) == height &&
                      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    png_image_free(&image);
    return read ? pixels : std::vector<uint32_t>();
}

class SampleSceneGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        tesk::MsTimer::UseVirtualClock(1000);
        UpdateAnimaClock();
        sampletest::SeedParticles();
        sampletest::MountSampleGame();
        sampletest::LoadSampleManifest(*manager);
        render = scenetest::NewSoftwareRender();
    }
    void TearDown() override
    {
        render.reset();
        manager.reset();
        tesk::vfs::Shutdown();
        tesk::MsTimer::UseRealClock();
    }

    // One frame: the clock moves on, the widget's accumulated time is drawn away.
    boost::intrusive_ptr<Fendle::MemoryImage> DrawFrame(SGxNode& root, SGxWidgetBase& widget)
    {
        UpdateAnimaClock();
        auto target = Fendle::MemoryImage::Create(kWidth, kHeight, Fendle::Image::PFxRGBA);
        target->SetFlags(0);
        EXPECT_TRUE(render->BeginFrame(target.get(), 0xFF000000u));
        {
            Fendle::Graphics graphics(render.get());
            graphics.SetClipRect(Fendle::TRect<int>(0, 0, kWidth, kHeight));
            widget.drawScene(graphics, &root);
        }
        render->EndFrame(nullptr);
        tesk::MsTimer::AdvanceVirtualClock(kFrameMs);
        widget.addUpdateTime(kFrameHundredths);
        return target;
    }

    void ExpectGolden(Fendle::MemoryImage& picture, const std::string& name)
    {
        const fs::path golden = kGoldenFolder / (name + ".png");
        if (Regenerating()) {
            ASSERT_TRUE(tesk::SavePNG(nstd::string(golden.c_str()), &picture));
            return;
        }
        const std::vector<uint32_t> expected = ReadPng(golden, kWidth, kHeight);
        ASSERT_FALSE(expected.empty()) << golden << " is missing; run with TESK_REGENERATE_GOLDEN=1";
        const auto* actual = static_cast<const uint32_t*>(picture.GetBits(true));
        int differing = 0;
        for (int k = 0; k < kWidth * kHeight; ++k)
            differing += actual[k] != expected[k];
        if (differing > 0) {
            const fs::path written = fs::temp_directory_path() / (name + ".actual.png");
            tesk::SavePNG(nstd::string(written.c_str()), &picture);
            ADD_FAILURE() << differing << " pixels differ from " << golden << "; this frame is in " << written;
        }
    }

    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
    ResourceManager::ResFactory<sampletest::PrototypeStandIn> prototypes{"Gui.Widget"};
    std::unique_ptr<Fendle::D3DInterface> render;
};

// The logo fades in over 2.5 seconds while the lamp's glow breathes on a 3-second loop.
TEST_F(SampleSceneGolden, TitleSceneAtGivenTimes)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    SGxNodePtr scene;
    LoadSGxFile(scene, tesk::vfs::Path("scenes\\title.xml"), manager.get());
    ASSERT_TRUE(scene);
    boost::intrusive_ptr<SGxNode> root(new SGx2dScreenScale(TVector2<float>(kQuarter, kQuarter), scene.get()));
    SGxWidgetBase widget;
    const struct
    {
        int frame;
        const char* name;
    } shots[] = {{0, "title_0s"}, {12, "title_1200ms"}, {25, "title_2500ms"}};
    int frame = 0;
    for (const auto& shot : shots) {
        boost::intrusive_ptr<Fendle::MemoryImage> picture;
        while (frame <= shot.frame)
            picture = DrawFrame(*root, widget), ++frame;
        ExpectGolden(*picture, shot.name);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace

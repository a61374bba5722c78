// The sample game's title scene read from its package, animated on the virtual clock and drawn
// headless through the software device at given times, compared with golden pictures.
// Set TESK_REGENERATE_GOLDEN=1 to write the pictures again (into the test's data folder).
#include "SampleGameSupport.h"
#include "_fendle/GoldenPicture.h"
#include "core/AssertHook.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/_ovek/SGx2dScreenScale.h"
#include "tesk/_ovek/SGxFindVisitor.h"
#include "tesk/_ovek/SGxNodeIO.h"
#include "tesk/_ovek/SGxSound.h"
#include "tesk/_ovek/SGxWidgetBase.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

using namespace Ovek;

namespace {

using Fendle::ResourceManager;

// The 1024x768 screen drawn at a quarter of its size keeps the pictures small.
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr float kQuarter = 0.25f;
// One frame of the virtual clock.
constexpr uint32_t kFrameMs = 100;
constexpr float kFrameHundredths = 10;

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
        ASSERT_TRUE(frame.Ready());
    }
    void TearDown() override
    {
        manager.reset();
        tesk::vfs::Shutdown();
        tesk::MsTimer::UseRealClock();
    }

    // One frame: the clock moves on, the widget's accumulated time is drawn away.
    boost::intrusive_ptr<Fendle::MemoryImage> DrawFrame(SGxNode& root)
    {
        UpdateAnimaClock();
        auto picture = frame.Draw(kWidth, kHeight, 0xFF000000u, [&](Fendle::Graphics& graphics) {
            graphics.SetClipRect(Fendle::TRect<int>(0, 0, kWidth, kHeight));
            widget.drawScene(graphics, &root);
        });
        tesk::MsTimer::AdvanceVirtualClock(kFrameMs);
        widget.addUpdateTime(kFrameHundredths);
        return picture;
    }

    // Draws the scene at a quarter of its size and compares the frames given with their pictures.
    struct Shot
    {
        int frame;
        const char* name;
    };
    void ExpectShots(SGxNode& scene, std::initializer_list<Shot> shots)
    {
        boost::intrusive_ptr<SGxNode> root(new SGx2dScreenScale(TVector2<float>(kQuarter, kQuarter), &scene));
        int frame = 0;
        for (const Shot& shot : shots) {
            boost::intrusive_ptr<Fendle::MemoryImage> picture;
            while (frame <= shot.frame)
                picture = DrawFrame(*root), ++frame;
            goldentest::ExpectGolden(*picture, shot.name);
        }
    }

    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
    ResourceManager::ResFactory<sampletest::PrototypeStandIn> prototypes{"Gui.Widget"};
    goldentest::PictureFrame frame;
    SGxWidgetBase widget;
};

// The logo fades in over 2.5 seconds while the lamp's glow breathes on a 3-second loop and
// dust drifts in its light.
TEST_F(SampleSceneGolden, TitleSceneAtGivenTimes)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    SGxNodePtr scene;
    LoadSGxFile(scene, tesk::vfs::Path("scenes\\title.xml"), manager.get());
    ASSERT_TRUE(scene);
    ExpectShots(*scene, {{0, "title_0s"}, {12, "title_1200ms"}, {25, "title_2500ms"}});
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The gull glides and turns along its keys; the shell's glint, an animated picture, starts
// 1.5 seconds after the scene is first drawn; the shore's ambience is a looped sound node.
TEST_F(SampleSceneGolden, ShoreSceneAtGivenTimes)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    tesk::sound::SetPumpedPasses(true);
    tesk::sound::StartSilent({}, {});
    {
        SGxNodePtr scene;
        LoadSGxFile(scene, tesk::vfs::Path("scenes\\shore.xml"), manager.get());
        ASSERT_TRUE(scene);
        ExpectShots(*scene, {{0, "shore_0s"}, {10, "shore_1000ms"}, {20, "shore_2000ms"}});
        SGxFindVisitorT<SGxSound> ambience;
        scene->accept(ambience);
        ASSERT_TRUE(ambience.result());
        EXPECT_TRUE(ambience.result()->loop());
        EXPECT_TRUE(ambience.result()->sound());
    }
    tesk::sound::Shutdown();
    tesk::sound::SetPumpedPasses(false);
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace

// The sample game's particle effects read through its resource manifest and drawn headless through the
// software device at given times of the virtual clock, compared with golden pictures.
// Set TESK_REGENERATE_GOLDEN=1 to write the pictures again (into the test's data folder).
#include "SampleGameSupport.h"
#include "_fendle/GoldenPicture.h"
#include "core/AssertHook.h"

#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_ovek/ParticleFiles.h"
#include "tesk/_ovek/SGxPSys.h"
#include "tesk/_ovek/SGxVecGroup.h"
#include "tesk/_ovek/SGxWidgetBase.h"

#include <gtest/gtest.h>

using namespace Ovek;

namespace {

using Fendle::ResourceManager;

constexpr int kWidth = 256;
constexpr int kHeight = 192;
// Frames of 50 ms, given to the scene in hundredths of a second.
constexpr float kFrameHundredths = 5;

class ParticleGolden : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sampletest::SampleGameBuilt())
            GTEST_SKIP() << "the sample content is not built";
        sampletest::MountSampleGame();
        InstallParticleResources();
        sampletest::SeedParticles();
        ASSERT_TRUE(frame.Ready());
    }
    void TearDown() override
    {
        group.reset();
        manager.reset();
        ResourceManager::SetPSystemMaker(nullptr);
        tesk::vfs::Shutdown();
    }

    // The effect of the id, loaded on demand with the picture it names.
    const particle_system_definition* Definition(const char* id)
    {
        EXPECT_TRUE(manager->LoadRes(id, ResourceManager::kPSystem)) << id;
        return static_cast<const particle_system_definition*>(manager->GetPSystem(id));
    }

    boost::intrusive_ptr<Fendle::MemoryImage> DrawFrames(int frames)
    {
        boost::intrusive_ptr<Fendle::MemoryImage> picture;
        for (int i = 0; i < frames; ++i) {
            widget.addUpdateTime(kFrameHundredths);
            picture = frame.Draw(kWidth, kHeight, 0xFF102030u, [&](Fendle::Graphics& graphics) {
                graphics.SetClipRect(Fendle::TRect<int>(0, 0, kWidth, kHeight));
                widget.drawScene(graphics, group.get());
            });
        }
        return picture;
    }

    std::unique_ptr<ResourceManager> manager = std::make_unique<ResourceManager>();
    ResourceManager::ResFactory<sampletest::PrototypeStandIn> prototypes{"Gui.Widget"};
    goldentest::PictureFrame frame;
    boost::intrusive_ptr<SGxVecGroup> group = new SGxVecGroup;
    SGxWidgetBase widget;
};

// A found-object burst of additive sparks, and sea spray pushed sideways by a force region.
TEST_F(ParticleGolden, SparksAndSprayAtGivenTimes)
{
    CapturedBoxes boxes(tesk::kIdIgnore);
    sampletest::LoadSampleManifest(*manager);
    const particle_system_definition* sparks = Definition("PS_SPARKLE");
    const particle_system_definition* spray = Definition("PS_SPRAY");
    ASSERT_TRUE(sparks && spray);
    ASSERT_TRUE(sparks->emitter.picture);
    group->addChild(new SGxPSys(*sparks, Vector3(80, 90, 1)));
    group->addChild(new SGxPSys(*spray, TVector2<float>(180, 170), 2, TVector2<float>()));

    goldentest::ExpectGolden(*DrawFrames(3), "particles_150ms");
    goldentest::ExpectGolden(*DrawFrames(7), "particles_500ms");
    goldentest::ExpectGolden(*DrawFrames(20), "particles_1500ms");
    EXPECT_EQ(group->children().size(), 1u) << "the burst has ended and left the scene";
}

} // namespace

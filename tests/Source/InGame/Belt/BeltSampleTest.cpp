// The sample game's belt: its file reads without a content error for the Shore, every item
// has its picture, and the belt with its items matches its picture.
#include "InGame/Belt/NewBeltPackWidget.h"

#include "SampleContentTest.h"
#include "Source/GameObjects/ObjectTestSupport.h"
#include "_fendle/GoldenPicture.h"
#include "_ovek/SampleGameSupport.h"
#include "tesk/_fendle/ResourceManager.h"
#include "tesk/_fendle/WidgetManager.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/sound/SoundSystem.h"
#include "tesk/thread/MsTimer.h"

#include <gtest/gtest.h>

namespace {

using goldentest::PixelAt;

class BeltSampleTest : public sampletest::SampleContentTest {
protected:
    void TearDown() override
    {
        if (!resources)
            return;
        manager.RemoveAllWidgets(false, false);
        belt.reset();
        SampleContentTest::TearDown();
    }

    boost::intrusive_ptr<NewBeltPackWidget> belt;
};

TEST_F(BeltSampleTest, TheShoreBeltReadsItsItemsAndMatchesItsPicture)
{
    objtest::ErrorWatch watch;
    belt = new NewBeltPackWidget(nstd::string("shore"));
    EXPECT_TRUE(objtest::Errors().empty()) << objtest::Errors().front();
    ASSERT_EQ(belt->GetDescriptions().size(), 7u);  // with the boathouse's iron key
    EXPECT_EQ(belt->FindInfo(nstd::string("lit_lantern"))->mergeCount, 3);
    EXPECT_EQ(belt->FindInfo(nstd::string("toolbox"))->level_path, nstd::string("Toolbox"));
    EXPECT_EQ(belt->GetRect(), Fendle::TRect<int>(152, 676, 720, 92));
    manager.AddWidget(belt.get());
    for (const char* id : {"key", "toolbox", "lantern", "wick"}) {
        GameEvent_BeltPack record;
        record.do_ = GameEvent_BeltPack::kBornNoPerformance;
        record.id = nstd::string(id);
        belt->OnBeltPack(record);
    }
    for (int frame = 0; frame < 50; ++frame)
        belt->UpdateF(2.0f);
    ASSERT_EQ(belt->GetItemCount(), 4);
    for (int i = 0; i < belt->GetItemCount(); ++i)
        EXPECT_NE(belt->GetItem(i)->GetPicture(), nullptr) << belt->GetItem(i)->GetId().str();
    // Two parts of the key: the count shows under its slot.
    belt->GetItem(0)->count = belt->GetItem(0)->shownCount = 2;

    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    auto picture = frame.Draw(720, 92, 0xFF000000u, [&](Fendle::Graphics& graphics) { belt->Draw(graphics); });
    // The strap's outline (#2A1A0C, 3 pixels wide at its left edge) from its recipe.
    EXPECT_EQ(PixelAt(*picture, 2, 46), 0xFF2A1A0Cu);
    goldentest::ExpectGolden(*picture, "sample_belt");
}

} // namespace

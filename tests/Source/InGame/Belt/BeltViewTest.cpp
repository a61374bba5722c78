// What the belt shows: its slots against a golden picture, its slide in and out, and the
// developer's overlay of every item of the location.
#include "BeltTestSupport.h"

#include "InGame/Belt/BeltPackDeveloperWidget.h"
#include "_fendle/GoldenPicture.h"

#include <gtest/gtest.h>

namespace belttest {
namespace {

using Ops = GameEvent_BeltPack;

using goldentest::PixelAt;

TEST_F(BeltTest, ItsSlotsMatchTheirPicture)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    Build();
    for (const char* id : {"lantern", "oil_can", "toolbox"})
        Raise(Ops::kBornNoPerformance, id);
    RunUntilIdle();
    // The lantern is held: its slot is empty.
    belt->SetSelectedItem(nstd::string("lantern"));
    auto picture = frame.Draw(600, 100, 0xFF000000u, [&](Fendle::Graphics& graphics) { belt->Draw(graphics); });
    // Slot centres at x = 50 + 60 i, y = 50; the toolbox sits 6 right and 4 up of its slot.
    EXPECT_EQ(PixelAt(*picture, 50, 50), 0xFF000000u);    // the held lantern's slot
    EXPECT_EQ(PixelAt(*picture, 110, 50), 0xFF00FF00u);   // oil can, green
    EXPECT_EQ(PixelAt(*picture, 176, 46), 0xFFFF0000u);   // toolbox, red
    EXPECT_EQ(PixelAt(*picture, 110, 75), 0xFF000000u);   // below the 40-pixel square
    goldentest::ExpectGolden(*picture, "belt_slots");
}

TEST_F(BeltTest, WithAutoHideItSlidesAwayAfterItsGraceTimeAndComesBackForANewItem)
{
    Write("locations/!BeltPack/BeltPack.xml",
          std::string(kBeltFile).replace(std::string(kBeltFile).find("<Slots"), 0,
                                         "<Hiding offset=\"0 100\" time=\"0.5\" delay=\"1\"/>"));
    Build();
    manager.MouseMove(500, 700);  // over the belt
    belt->SetAutoHide(true);
    // The grace time (slide time + 0.2 s) hides it although the mouse is over it.
    Run(0.02f);
    EXPECT_EQ(belt->GetState(), CMovingWidget::kMovingIn);
    // Halfway through the slide (f = 0.5) the widget is halfway.
    Run(0.22f);
    belt->UpdateF(3.0f);
    EXPECT_NEAR(belt->GetRect().mY, 668 + 50, 1);
    Run(0.5f);
    EXPECT_EQ(belt->GetRect().mY, 768);
    // The mouse over its hidden place brings it out again once the grace time is over.
    manager.MouseMove(500, 780);
    Run(0.02f);
    EXPECT_EQ(belt->GetState(), CMovingWidget::kMovingOut);
    // Away from it, it hides again; an arriving item keeps it out for the hide delay.
    manager.MouseMove(10, 10);
    Run(1.0f);
    EXPECT_EQ(belt->GetRect().mY, 768);
    Raise(Ops::kBorn, "lantern");
    Run(0.7f);
    EXPECT_EQ(belt->GetRect().mY, 668);
}

TEST_F(BeltTest, TheDeveloperOverlayShowsEveryItemAndPutsTheClickedOneInTheBelt)
{
    Build();
    boost::intrusive_ptr<BeltPackDeveloperWidget> overlay(new BeltPackDeveloperWidget(*belt));
    const auto& cells = overlay->GetCells();
    ASSERT_EQ(cells.size(), belt->GetDescriptions().size());
    // Slots of 60 pixels: cells of 64, 15 to a row from x = 32, rows from y = 100.
    EXPECT_EQ(cells[0].rect, Fendle::TRect<int>(32, 100, 64, 64));
    EXPECT_EQ(cells[14].rect, Fendle::TRect<int>(32 + 14 * 64, 100, 64, 64));
    EXPECT_EQ(cells[15].rect, Fendle::TRect<int>(32, 164, 64, 64));
    manager.AddWidget(overlay.get());
    manager.MouseMove(40, 40);
    EXPECT_FALSE(overlay->IsPointVisible(40, 40));
    EXPECT_EQ(overlay->GetHoveredId(), nstd::string());
    overlay->MouseMove(32 + 64 + 5, 105);
    EXPECT_EQ(overlay->GetHoveredId(), cells[1].id);
    overlay->MouseDown(32 + 64 + 5, 105, 0, 1);
    overlay->MouseDown(5, 5, 0, 1);
    ASSERT_EQ(belt->GetPending().size(), 1u);
    EXPECT_EQ(belt->GetPending()[0].do_, int(Ops::kBorn));
    EXPECT_EQ(belt->GetPending()[0].id, cells[1].id);
    manager.RemoveWidget(overlay.get());
}

} // namespace
} // namespace belttest

// Belt items: counts and their text, slots of items that open a level, holding an item and
// carrying it through the selection manager, clicks on the belt, popups, flights.
#include "BeltTestSupport.h"

#include "GameObjects/GameObj_SelectionManager.h"
#include "InGame/Belt/BeltItemAnimations.h"
#include "InGame/Belt/NewBPI_Selectable.h"

#include <gtest/gtest.h>

namespace belttest {
namespace {

using Ops = GameEvent_BeltPack;

// The screen centre of slot i of the test belt (widget at 212, 668; slot offset 20, 20).
int SlotX(int i) { return 212 + 20 + 30 + 60 * i; }
constexpr int kSlotY = 668 + 20 + 30;

TEST(BeltItemText, CountsShowOnlyForStacksAndItemsMadeOfParts)
{
    struct Case {
        int parts;
        int shown;
        bool has;
        const char* text;
    };
    const Case cases[] = {
        {3, 2, true, "2/ 3"}, {1, 2, true, "2"}, {1, 1, false, ""}, {1, 0, false, ""}, {12, 10, true, "10/12"},
    };
    for (const Case& c : cases) {
        NewBeltPackItemInfoPtr info(new NewBeltPackItemInfo);
        info->count = c.parts;
        NewBeltPackItemPtr item(new NewBeltPackItem(info.get(), nullptr, c.shown));
        nstd::string text;
        EXPECT_EQ(item->GetCountText(text), c.has) << c.parts << " " << c.shown;
        if (c.has) {
            EXPECT_EQ(text, nstd::string(c.text));
        }
    }
}

TEST(BeltItemFlight, AFlightTakesItsShareOfTheScreenDiagonalAndStaysOnScreen)
{
    NewBeltPackItemInfoPtr info(new NewBeltPackItemInfo);
    NewBeltPackItemPtr item(new NewBeltPackItem(info.get(), nullptr, 1));
    item->screenPosition = TVector2<float>(512.0f + 640.0f, 384.0f);
    boost::intrusive_ptr<FlyToBeltPack> flight(new FlyToBeltPack(item.get(), {512.0f, 384.0f}, 1.0f, 1.0f));
    EXPECT_NEAR(flight->GetDuration(), 0.55f, 1e-5f);
    // A flight to a slot near the right edge leaves horizontally without passing the edge,
    // and comes down onto the slot from above.
    const FlightCurve curve = FlightControlPoints({1000.0f, 100.0f}, {1010.0f, 718.0f});
    EXPECT_EQ(curve.p1.y, 100.0f);
    EXPECT_EQ(curve.p1.x, 1024.0f);
    EXPECT_EQ(curve.p2.x, 1010.0f);
    EXPECT_NEAR(curve.p2.y, 718.0f - 0.4f * curve.distance, 1e-3f);
    item->ClearAnimations();
}

TEST_F(BeltTest, ItemsThatOpenALevelCarryTheSignAndSitOffsetFromIt)
{
    Build();
    Raise(Ops::kBornNoPerformance, "toolbox");
    Raise(Ops::kBornNoPerformance, "unseen");
    Run(0.2f);
    NewBeltPackItem* toolbox = belt->FindItem(nstd::string("toolbox"));
    ASSERT_NE(toolbox, nullptr);
    ASSERT_NE(toolbox->GetJumpSign(), nullptr);
    EXPECT_EQ(toolbox->GetJumpSign()->position().x, 50.0f);
    EXPECT_EQ(toolbox->GetSlotNode()->position().x, 56.0f);
    EXPECT_EQ(toolbox->GetSlotNode()->position().y, 46.0f);
    EXPECT_EQ(toolbox->screenPosition.x, float(SlotX(0) + 6));
    EXPECT_NEAR(toolbox->GetScaleNode()->scale().x, 0.8f, 1e-5f);  // its own resting scale
    // A picture that does not read: no picture, but the item counts and takes clicks.
    NewBeltPackItem* unseen = belt->FindItem(nstd::string("unseen"));
    ASSERT_NE(unseen, nullptr);
    EXPECT_EQ(unseen->GetPicture(), nullptr);
    EXPECT_EQ(unseen->GetJumpSign(), nullptr);
    Press(SlotX(1), kSlotY);
    EXPECT_EQ(belt->GetHeldItem(), unseen);
}

TEST_F(BeltTest, ClicksTakeAnItemPutItBackAndOpenTheLevelOfAnItemThatHasOne)
{
    Build();
    Raise(Ops::kBornNoPerformance, "lantern");
    Raise(Ops::kBornNoPerformance, "toolbox");
    Run(0.1f);
    NewBeltPackItem* lantern = belt->FindItem(nstd::string("lantern"));
    Press(SlotX(0), kSlotY);
    EXPECT_EQ(belt->GetHeldItem(), lantern);
    EXPECT_EQ(lantern->shownCount, 0);
    // A click on the belt away from any item puts it back.
    Press(SlotX(5), kSlotY);
    EXPECT_EQ(belt->GetHeldItem(), nullptr);
    EXPECT_EQ(lantern->shownCount, 1);
    // The toolbox opens its level as a popup instead of being taken.
    Press(SlotX(1), kSlotY);
    EXPECT_EQ(belt->GetHeldItem(), nullptr);
    EXPECT_EQ(recorder.said, std::vector<std::string>{"jump Toolbox popup"});
    // While its popup is open the toolbox leaves its slot and the belt stays open.
    belt->SetAutoHide(true);
    belt->SetActiveLevel(nstd::string("Toolbox"), false);
    EXPECT_FALSE(belt->FindItem(nstd::string("toolbox"))->IsShown());
    EXPECT_FALSE(belt->IsAutoHide());
    belt->SetActiveLevel(nstd::string("Toolbox"), true);
    EXPECT_TRUE(belt->FindItem(nstd::string("toolbox"))->IsShown());
    EXPECT_TRUE(belt->IsAutoHide());
    // Taking an item while its flight is still running leaves its count in the slot alone.
    Raise(Ops::kBorn, "lantern");
    Run(0.5f);
    ASSERT_TRUE(lantern->HasAnimations());
    const int shown = lantern->shownCount;
    belt->SetSelectedItem(nstd::string("lantern"));
    EXPECT_EQ(lantern->shownCount, shown);
}

TEST_F(BeltTest, TheHeldItemIsCarriedAsANamedObjectAndADropReturnsIt)
{
    Build();
    Raise(Ops::kBornNoPerformance, "lantern");
    Raise(Ops::kBornNoPerformance, "wick");
    Run(0.1f);
    boost::intrusive_ptr<Selected_Obj> holder(new Selected_Obj);
    NewBPI_Selectable wrapper;
    belt->SetSelectedItem(nstd::string("lantern"));
    wrapper.SyncWithBelt(0.02f, *belt, *holder);
    ASSERT_EQ(holder->GetCarried(), &wrapper);
    EXPECT_EQ(wrapper.GetName(), nstd::string("BeltPack.lantern"));
    EXPECT_EQ(holder->GetHeldVisual(), belt->FindItem(nstd::string("lantern"))->GetPictureNode());
    EXPECT_EQ(wrapper.GetMouseKind(), Selectable::kCarried);
    // Released over nothing: the selection manager drops it, and the belt takes it back.
    GameObj_SelectionManager levelManager;
    wrapper.Released(levelManager, nullptr);
    wrapper.SyncWithBelt(0.02f, *belt, *holder);
    EXPECT_EQ(belt->GetHeldItem(), nullptr);
    EXPECT_EQ(belt->FindItem(nstd::string("lantern"))->shownCount, 1);
    wrapper.SyncWithBelt(0.02f, *belt, *holder);
    EXPECT_EQ(holder->GetCarried(), nullptr);
    EXPECT_EQ(wrapper.GetName(), nstd::string());
    // The next item is carried under its own name.
    belt->SetSelectedItem(nstd::string("wick"));
    wrapper.SyncWithBelt(0.02f, *belt, *holder);
    EXPECT_EQ(wrapper.GetName(), nstd::string("BeltPack.wick"));
    holder->Drop();
}

TEST_F(BeltTest, TheLockButtonSwitchesAutoHideAndTheScrollButtonsFollowTheItems)
{
    Build();
    EXPECT_FALSE(belt->IsAutoHide());
    belt->OnButton(nstd::string("lock"));
    EXPECT_TRUE(belt->IsAutoHide());
    belt->OnButton(nstd::string("lock"));
    EXPECT_FALSE(belt->IsAutoHide());
    // Nothing to scroll: both scroll buttons are disabled.
    Run(0.04f);
    int disabled = 0;
    for (Fendle::Widget* child = belt->BottomChild(); child; child = Fendle::WidgetContainer::ChildAbove(child))
        disabled += child->mDisabled ? 1 : 0;
    EXPECT_EQ(disabled, 2);
    // The lock state is saved with the profile.
    belt->OnButton(nstd::string("lock"));
    belt->Save();
    EXPECT_TRUE(GetProfileManager()->GetCurrentProfile().gameState.AutoHideBeltpack);
}

} // namespace
} // namespace belttest

// The missed-click penalty and the level cursor: freezes, windows, delayed selects and the
// pulse of the carried object over an object that would take it.
#include "LevelTestSupport.h"

#include "_fendle/GoldenPicture.h"
#include "tesk/_fendle/Image.h"
#include "tesk/_ovek/SGxSprite.h"
#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

namespace {

// Penalty time moves only through Update, in seconds, so the test walks through the limits without
// waiting: five misses freeze the level, 3 seconds without a miss empty the count, and a freeze
// lasts 5 seconds.
TEST(PenaltyTest, MissesWithinTheWindowFreezeTheLevel)
{
    PenaltyPtr penalty(new Penalty);
    EXPECT_FALSE(penalty->OnMissClick()) << "disabled: nothing counts";
    penalty->SetEnabled(true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(penalty->OnMissClick());
        // Each gap stays just under the 3 seconds that empty the count further down, and four
        // misses stay one short of five, so no call here may report a freeze.
        penalty->Update(2.9f);
    }
    penalty->ResetTimer();  // a hit
    // Without the reset before this loop, its first miss could count as the fifth and freeze the
    // level.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(penalty->OnMissClick()) << "a hit starts the count again";
    penalty->Update(3.0f);
    EXPECT_EQ(penalty->MissCount(), 0) << "a window that runs out drops the count";
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(penalty->OnMissClick());
    EXPECT_TRUE(penalty->OnMissClick()) << "the fifth miss freezes";
    EXPECT_TRUE(penalty->IsFrozen());
    EXPECT_FALSE(penalty->OnMissClick()) << "misses during the freeze are not counted";
    penalty->Update(4.9f);
    EXPECT_TRUE(penalty->IsFrozen());
    // 4.9 and 0.2 seconds add up to 5.1, just past the end of the freeze.
    penalty->Update(0.2f);
    EXPECT_FALSE(penalty->IsFrozen()) << "the freeze lasts five seconds";
    EXPECT_EQ(penalty->MissCount(), 0);

    // The count is back at 0 after the first freeze, so it takes five new misses to start another
    // one.
    for (int i = 0; i < 5; ++i)
        penalty->OnMissClick();
    penalty->SetEnabled(false);
    EXPECT_FALSE(penalty->IsFrozen()) << "disabling clears a running freeze";
}

TEST(PenaltyTest, PropertiesSetTheCountAndWrongTypesKeepTheDefaults)
{
    // The penalty is never handed these properties, so it finds them by itself; they are set
    // before it is built and stay in scope for the whole test.
    tesk::AppProps props;
    props["Penalty_MissedClickCount"] = 1;
    props["Penalty_FreezeTime"] = 2;  // an int where a float belongs: the default stays
    PenaltyPtr penalty(new Penalty);
    penalty->SetEnabled(true);
    EXPECT_TRUE(penalty->OnMissClick()) << "a count of 1 freezes on every miss";
    // Still frozen after 4.9 seconds: had the int 2 been accepted as the freeze time, the freeze
    // would have ended long before.
    penalty->Update(4.9f);
    EXPECT_TRUE(penalty->IsFrozen());
    penalty->Update(0.1f);
    EXPECT_FALSE(penalty->IsFrozen());
}

using goldentest::PixelAt;

TEST(LevelCursorTest, TheCarriedPictureIsDrawnAtTheMouse)
{
    goldentest::PictureFrame frame;
    ASSERT_TRUE(frame.Ready());
    // A 30 x 10 picture of the colour #14C832.
    boost::intrusive_ptr<Fendle::Image> crate = Fendle::Image::GetImage("locations\\bay\\hall\\crate");
    ASSERT_TRUE(crate);
    boost::intrusive_ptr<objtest::CarriedItem> lamp(
        new objtest::CarriedItem("hall.lamp", new Ovek::SGxSprite(crate.get())));
    boost::intrusive_ptr<Level_Cursor> cursor(new Level_Cursor("bay"));
    auto draw = [&] {
        return frame.Draw(200, 200, 0xFF000000u, [&](Fendle::Graphics& graphics) { cursor->Draw(graphics); });
    };
    EXPECT_EQ(PixelAt(*draw(), 100, 100), 0xFF000000u) << "nothing carried, nothing drawn";
    ASSERT_TRUE(cursor->GetSelectedObj()->Select(lamp.get()));
    // The call is made for its side effect: it tells the cursor where the mouse is, and the
    // picture is drawn there.
    cursor->IsPointVisible(100, 100);
    auto picture = draw();
    EXPECT_EQ(PixelAt(*picture, 100, 100), 0xFF14C832u) << "centred on the mouse";
    // Centred on (100, 100), a picture 10 high reaches only 5 pixels down, so 10 pixels below the
    // mouse the black background shows.
    EXPECT_EQ(PixelAt(*picture, 100, 110), 0xFF000000u);
    cursor->GetSelectedObj()->SetApplyFlag(true);
    // UpdateF counts hundredths of a second. The first update after the flag is set starts the
    // pulse at full alpha; the next, of 25, brings it down to 155.
    cursor->UpdateF(0.0f);
    cursor->UpdateF(25.0f);
    ASSERT_EQ(cursor->HandAlpha(), 155);
    const uint32_t faded = PixelAt(*draw(), 100, 100);
    // The shift picks out the green channel, 0xC8 when opaque. Blended over black at alpha 155 it
    // must come out darker.
    EXPECT_LT((faded >> 8) & 0xFF, 0xC8u) << "the pulse dims the picture over an object that takes it";
    cursor->GetSelectedObj()->Drop();
}

TEST(LevelCursorTest, DelayedSelectsWaitForTheirTimeAndBeltNamesGoToTheBelt)
{
    boost::intrusive_ptr<Level_Cursor> cursor(new Level_Cursor("bay"));
    boost::intrusive_ptr<GameObj_SelectionManager> manager(new GameObj_SelectionManager);
    // The delayed select carries only a name, so the shell is put into a manager attached to the
    // cursor's holder, where that name can be found.
    manager->AttachTo(cursor->GetSelectedObj());
    manager->MouseEnter();
    boost::intrusive_ptr<objtest::CarriedItem> shell(new objtest::CarriedItem("hall.shell"));
    manager->AddObject(shell.get());
    std::vector<std::string> belt;
    cursor->SetBeltSelect([&belt](const nstd::string& id) {
        belt.emplace_back(id.c_str());
        return true;
    });

    Ovek::GenerateEvent(GameEvent_SetSelected{"hall.shell", 1.5f});
    // 100 hundredths are 1.0 second, short of the 1.5 asked for; the next 60 bring it to 1.6, and
    // the select is carried out and leaves the waiting list.
    cursor->UpdateF(100.0f);
    EXPECT_EQ(cursor->GetSelectedObj()->GetCarried(), nullptr);
    cursor->UpdateF(60.0f);
    EXPECT_EQ(cursor->GetSelectedObj()->GetCarried(), shell.get()) << "selected 1.5 seconds later";
    EXPECT_TRUE(cursor->DelayedSelects().empty());

    // With no delay the select is passed on at once, without an update, and the belt receives the
    // name without its "BeltPack." prefix.
    Ovek::GenerateEvent(GameEvent_SetSelected{"BeltPack.key", 0.0f});
    EXPECT_EQ(belt, std::vector<std::string>{"key"});
    EXPECT_FALSE(cursor->IsPointVisible(10, 20)) << "the cursor never takes the mouse";
    EXPECT_EQ(cursor->GetMousePos(), TVector2<float>(10.0f, 20.0f));
    cursor->GetSelectedObj()->Drop();
    manager->RemoveObject("hall.shell");
}

TEST(LevelCursorTest, TheCarriedObjectPulsesOverAnObjectThatWouldTakeIt)
{
    boost::intrusive_ptr<Level_Cursor> cursor(new Level_Cursor("bay"));
    boost::intrusive_ptr<objtest::CarriedItem> shell(new objtest::CarriedItem("hall.shell"));
    Selected_Obj* holder = cursor->GetSelectedObj();
    ASSERT_TRUE(holder->Select(shell.get()));
    cursor->UpdateF(10.0f);
    EXPECT_EQ(cursor->GetHandKind(), Level_Cursor::kCarried);
    EXPECT_EQ(cursor->HandAlpha(), 255);

    holder->SetApplyFlag(true);
    cursor->UpdateF(10.0f);
    EXPECT_EQ(cursor->GetHandKind(), Level_Cursor::kAccepted);
    EXPECT_EQ(cursor->HandAlpha(), 255) << "the pulse starts opaque";
    cursor->UpdateF(25.0f);
    EXPECT_EQ(cursor->HandAlpha(), 155) << "a quarter of a second later";
    cursor->UpdateF(25.0f);
    EXPECT_EQ(cursor->HandAlpha(), 255) << "half a second later";
    // Another tenth of a second takes the pulse into its next round, so that the opaque value
    // checked below comes from clearing the flag and not from the end of a round.
    cursor->UpdateF(10.0f);
    holder->SetApplyFlag(false);
    cursor->UpdateF(10.0f);
    EXPECT_EQ(cursor->HandAlpha(), 255) << "moved away: opaque at once";
    holder->Drop();
}

} // namespace

// The missed-click penalty and the level cursor: freezes, windows, delayed selects and the
// pulse of the carried object over an object that would take it.
#include "LevelTestSupport.h"

#include "tesk/misc/AppProps.h"

#include <gtest/gtest.h>

namespace {

TEST(PenaltyTest, MissesWithinTheWindowFreezeTheLevel)
{
    PenaltyPtr penalty(new Penalty);
    EXPECT_FALSE(penalty->OnMissClick()) << "disabled: nothing counts";
    penalty->SetEnabled(true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(penalty->OnMissClick());
        penalty->Update(2.9f);
    }
    penalty->ResetTimer();  // a hit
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
    penalty->Update(0.2f);
    EXPECT_FALSE(penalty->IsFrozen()) << "the freeze lasts five seconds";
    EXPECT_EQ(penalty->MissCount(), 0);

    for (int i = 0; i < 5; ++i)
        penalty->OnMissClick();
    penalty->SetEnabled(false);
    EXPECT_FALSE(penalty->IsFrozen()) << "disabling clears a running freeze";
}

TEST(PenaltyTest, PropertiesSetTheCountAndWrongTypesKeepTheDefaults)
{
    tesk::AppProps props;
    props["Penalty_MissedClickCount"] = 1;
    props["Penalty_FreezeTime"] = 2;  // an int where a float belongs: the default stays
    PenaltyPtr penalty(new Penalty);
    penalty->SetEnabled(true);
    EXPECT_TRUE(penalty->OnMissClick()) << "a count of 1 freezes on every miss";
    penalty->Update(4.9f);
    EXPECT_TRUE(penalty->IsFrozen());
    penalty->Update(0.1f);
    EXPECT_FALSE(penalty->IsFrozen());
}

// A selectable that agrees to be carried.
class Item : public Selectable {
public:
    explicit Item(const char* name) : mName(name) {}
    const nstd::string& GetName() const override { return mName; }
    bool IsHit(const SelectionState&) const override { return false; }
    float GetDepth() const override { return 0.0f; }
    bool Select() override { return true; }

private:
    nstd::string mName;
};

TEST(LevelCursorTest, DelayedSelectsWaitForTheirTimeAndBeltNamesGoToTheBelt)
{
    boost::intrusive_ptr<Level_Cursor> cursor(new Level_Cursor("bay"));
    boost::intrusive_ptr<GameObj_SelectionManager> manager(new GameObj_SelectionManager);
    manager->AttachTo(cursor->GetSelectedObj());
    manager->MouseEnter();
    Item shell("hall.shell");
    manager->AddObject(&shell);
    std::vector<std::string> belt;
    cursor->SetBeltSelect([&belt](const nstd::string& id) {
        belt.emplace_back(id.c_str());
        return true;
    });

    Ovek::GenerateEvent(GameEvent_SetSelected{"hall.shell", 1.5f});
    cursor->UpdateF(100.0f);
    EXPECT_EQ(cursor->GetSelectedObj()->GetCarried(), nullptr);
    cursor->UpdateF(60.0f);
    EXPECT_EQ(cursor->GetSelectedObj()->GetCarried(), &shell) << "selected 1.5 seconds later";
    EXPECT_TRUE(cursor->DelayedSelects().empty());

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
    Item shell("hall.shell");
    Selected_Obj* holder = cursor->GetSelectedObj();
    ASSERT_TRUE(holder->Select(&shell));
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
    cursor->UpdateF(10.0f);
    holder->SetApplyFlag(false);
    cursor->UpdateF(10.0f);
    EXPECT_EQ(cursor->HandAlpha(), 255) << "moved away: opaque at once";
    holder->Drop();
}

} // namespace

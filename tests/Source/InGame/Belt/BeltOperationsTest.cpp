// The belt's queue of operations, appearances, merges, scrolling and its saved state.
#include "BeltTestSupport.h"

#include "InGame/Belt/BeltActions.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace belttest {
namespace {

using Ops = GameEvent_BeltPack;

TEST_F(BeltTest, ReadsItsFileForItsLocationOnly)
{
    NewBeltPackWidget& b = Build();
    EXPECT_EQ(b.GetSlotWidth(), 60);
    EXPECT_EQ(b.GetMaxSlots(), 8);
    EXPECT_EQ(b.GetConfig().normal_scale_jump_item, 0.8f);
    EXPECT_EQ(b.GetConfig().pointed_scale_jump_item, 1.0f);  // pointed_scale, as read
    EXPECT_EQ(b.GetConfig().jump_item_offset.x, 6.0f);
    EXPECT_EQ(b.IndexOfInfo(nstd::string("lamp_oil")), -1);  // another location's item
    // Three descriptions name the lit lantern as their child; one names the necklace.
    EXPECT_EQ(b.FindInfo(nstd::string("lit_lantern"))->mergeCount, 3);
    EXPECT_EQ(b.FindInfo(nstd::string("necklace"))->mergeCount, 1);
    EXPECT_EQ(b.FindInfo(nstd::string("lantern"))->childIndex, b.IndexOfInfo(nstd::string("lit_lantern")));
    EXPECT_NE(b.FindAppearedEvents(nstd::string("key")), nullptr);
    // The widget sits centred on the rectangle's point.
    EXPECT_EQ(b.GetRect(), Fendle::TRect<int>(212, 668, 600, 100));
}

TEST_F(BeltTest, SlotsDefaultWithoutASlotsElementAndWithAnEmptyOne)
{
    Write("locations/!BeltPack/BeltPack.xml", "<BeltPack rect=\"512 718 600 100\"/>");
    EXPECT_EQ(Build().GetSlotWidth(), 0);
    EXPECT_EQ(belt->GetMaxSlots(), 5);
    Write("locations/!BeltPack/BeltPack.xml",
          "<BeltPack><Slots normal_scale=\"0.7\"/></BeltPack><BeltPackItems/>");
    Remount();
    EXPECT_EQ(Build().GetSlotWidth(), 60);
    EXPECT_EQ(belt->GetMaxSlots(), 8);
    EXPECT_EQ(belt->GetConfig().normal_scale_jump_item, 0.7f);
    // Without its file the belt keeps its defaults and restores nothing it cannot describe.
    Saved().BeltPackItems.push_back(BeltItemPair{7, 1});
    Write("locations/!BeltPack/BeltPack.xml", "");
    Remount();
    EXPECT_EQ(Build().GetItemCount(), 0);
}

TEST_F(BeltTest, AnAppearanceZoomsHoldsThenFliesAndRunsItsReactionsAsItLeaves)
{
    Build();
    Raise(Ops::kBorn, "key");
    Run(0.04f);
    NewBeltPackItem* key = belt->FindItem(nstd::string("key"));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->count, 1);
    EXPECT_EQ(key->shownCount, 0);  // its slot stays empty until the flight lands
    EXPECT_FALSE(belt->IsIdle());
    Run(0.34f);  // zoom 0.1 s, then most of the 0.3 s hold
    EXPECT_TRUE(recorder.said.empty());
    Run(0.1f);
    ASSERT_EQ(recorder.said, std::vector<std::string>{"state Shore.door unlockable"});
    EXPECT_EQ(key->shownCount, 0);
    EXPECT_TRUE(belt->GetCaption().IsActive());  // fading out
    RunUntilIdle();
    EXPECT_EQ(key->shownCount, 1);
    EXPECT_EQ(belt->GetBornId(), nstd::string());
}

TEST_F(BeltTest, AHurriedAppearanceSkipsTheHoldButNotTheFlight)
{
    // Frames until the part lands, with and without a hurry once the zoom is done.
    auto landing = [this](bool hurry) {
        Build();
        Raise(Ops::kBorn, "lantern");
        int frames = 0;
        for (; frames < 500; ++frames) {
            belt->UpdateF(2.0f);
            if (frames == 10 && hurry)
                belt->HurryAction();
            NewBeltPackItem* item = belt->FindItem(nstd::string("lantern"));
            if (item && item->shownCount == 1)
                break;
        }
        return frames;
    };
    const int plain = landing(false);
    const int hurried = landing(true);
    EXPECT_GE(plain - hurried, 9);   // the 0.3 s hold less the 0.2 s gone at the hurry
    EXPECT_GE(hurried, 10 + 10);     // a flight of about 0.36 s still plays
}

TEST_F(BeltTest, QueuedOperationsRunOneAtATimeAsTheirDelaysRunOut)
{
    Build();
    Raise(Ops::kBorn, "key", 2.0f);
    Raise(Ops::kBornNoPerformance, "lantern");
    Run(0.02f);
    EXPECT_EQ(Ids(), std::vector<std::string>{"lantern"});
    Run(1.9f);
    EXPECT_EQ(Ids(), std::vector<std::string>{"lantern"});
    Run(0.2f);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"lantern", "key"}));
    RunUntilIdle();

    struct Case {
        int what;
        const char* id;
        std::vector<std::string> ids;
        int keyCount;
    };
    // The key holds two parts and dies one by one; the lantern dies whole.
    belt->FindItem(nstd::string("key"))->count = belt->FindItem(nstd::string("key"))->shownCount = 2;
    const Case cases[] = {
        {Ops::kBornNoPerformance, "lantern", {"lantern", "key"}, 2},
        {Ops::kDie, "key", {"lantern", "key"}, 1},
        {Ops::kDie, "lantern", {"key"}, 1},
        {Ops::kDie, "nothing", {"key"}, 1},
        {Ops::kBorn, "nothing", {"key"}, 1},
        {Ops::kAnimation, "nothing", {"key"}, 1},
        {17, "key", {"key"}, 1},
        {Ops::kDie, "key", {}, 0},
    };
    for (const Case& c : cases) {
        Raise(c.what, c.id);
        RunUntilIdle();
        EXPECT_EQ(Ids(), c.ids) << c.what << " " << c.id;
        if (NewBeltPackItem* key = belt->FindItem(nstd::string("key"))) {
            EXPECT_EQ(key->count, c.keyCount) << c.what << " " << c.id;
        }
    }
}

TEST_F(BeltTest, ScrollsWithinItsItemsAndKeepsTheNextSlotInView)
{
    Build();
    const char* ten[] = {"lit_lantern", "key",     "necklace", "toolbox", "unseen",
                         "feather",     "anchor",  "journal",  "lantern", "oil_can"};
    for (const char* id : ten)
        Raise(Ops::kBornNoPerformance, id);
    RunUntilIdle();
    ASSERT_EQ(belt->GetItemCount(), 10);
    belt->OnButton(nstd::string("right"));
    belt->OnButton(nstd::string("right"));
    belt->OnButton(nstd::string("right"));
    EXPECT_EQ(belt->GetFirst(), 2);
    belt->UpdateF(2.0f);
    EXPECT_TRUE(belt->IsScrolling());
    Run(2.0f);
    EXPECT_FALSE(belt->IsScrolling());
    EXPECT_EQ(belt->GetScroll(), -120.0f);
    belt->OnButton(nstd::string("left"));
    belt->OnButton(nstd::string("left"));
    belt->OnButton(nstd::string("left"));
    EXPECT_EQ(belt->GetFirst(), 0);

    // A new item comes: the slot after the last one becomes the last visible slot.
    Raise(Ops::kBorn, "shell");
    belt->UpdateF(2.0f);
    EXPECT_EQ(belt->GetFirst(), 3);
    RunUntilIdle();
    EXPECT_EQ(belt->FindItem(nstd::string("shell"))->shownCount, 1);
    // Items leave: the belt moves back one slot per update until its slots are filled.
    for (const char* id : {"key", "necklace", "toolbox"})
        Raise(Ops::kDie, id);
    RunUntilIdle();
    EXPECT_EQ(belt->GetItemCount(), 8);
    EXPECT_EQ(belt->GetFirst(), 0);

    // Items gone while the belt still stands scrolled on: a new item brings the belt back so
    // far that the slot after the last item is the last one in view (the first slot from the
    // item count, the slot count and the first one shown added up).
    for (const char* id : {"rope", "net", "moth"})
        Raise(Ops::kBornNoPerformance, id);
    RunUntilIdle();
    ASSERT_EQ(belt->GetItemCount(), 11);
    belt->ScrollBy(3);
    ASSERT_EQ(belt->GetFirst(), 3);
    for (const char* id : {"rope", "net", "moth", "feather"})
        belt->Die(nstd::string(id));
    belt->Born(nstd::string("bucket"));
    EXPECT_EQ(belt->GetFirst(), 0) << "7 items: every slot from the first shows one";
}

// Three parts, each in the belt once: the set merges into the lit lantern on its own.
TEST_F(BeltTest, ACompleteSetMergesIntoItsResultAlsoWhileTheBeltHidesItself)
{
    for (bool autoHide : {false, true}) {
        Build();
        belt->SetAutoHide(autoHide);
        Raise(Ops::kBornNoPerformance, "lantern");
        Raise(Ops::kBornNoPerformance, "oil_can");
        Raise(Ops::kBorn, "wick");
        RunUntilIdle();
        EXPECT_EQ(Ids(), std::vector<std::string>{"lit_lantern"}) << autoHide;
        ASSERT_EQ(belt->GetItemCount(), 1);
        EXPECT_EQ(belt->GetItem(0)->shownCount, 1);
        EXPECT_FALSE(belt->GetItem(0)->HasAnimations());
    }
}

TEST_F(BeltTest, AStackOfPartsLeavesItsSlotOneAfterAnotherAndGoesWhenTheLastArrives)
{
    Build();
    for (int i = 0; i < 3; ++i)
        Raise(Ops::kBorn, "shell");
    // Parts of an item already in the belt: counted at once, shown when each flight lands.
    for (int frame = 0; frame < 3000 && !(belt->GetPending().empty() && belt->IsIdle()); ++frame) {
        belt->UpdateF(2.0f);
        if (belt->GetRunningAction() != nullptr && dynamic_cast<MergeItems*>(belt->GetRunningAction()))
            break;
    }
    NewBeltPackItemPtr shell = belt->GetItem(0);
    ASSERT_EQ(shell->GetId(), nstd::string("shell"));
    ASSERT_NE(dynamic_cast<MergeItems*>(belt->GetRunningAction()), nullptr);
    std::vector<int> shown{shell->shownCount};
    bool stayedUntilLast = true;
    for (int frame = 0; frame < 200 && belt->FindItem(nstd::string("shell")); ++frame) {
        belt->UpdateF(2.0f);
        if (shell->shownCount != shown.back())
            shown.push_back(shell->shownCount);
        if (belt->FindItem(nstd::string("shell")) == nullptr && shell->count != 0)
            stayedUntilLast = false;
    }
    // The first part left as the merge began; the others follow one per step.
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(stayedUntilLast);
    RunUntilIdle();
    EXPECT_EQ(Ids(), std::vector<std::string>{"necklace"});
}

TEST_F(BeltTest, ASaveInTheMiddleOfAMergeKeepsTheResult)
{
    Build();
    Raise(Ops::kBornNoPerformance, "lantern");
    Raise(Ops::kBornNoPerformance, "oil_can");
    Raise(Ops::kBornNoPerformance, "wick");
    Run(0.3f);
    ASSERT_NE(dynamic_cast<MergeItems*>(belt->GetRunningAction()), nullptr);
    ASSERT_GE(belt->GetItemCount(), 2);
    belt->Save();
    const int lit = belt->IndexOfInfo(nstd::string("lit_lantern"));
    ASSERT_EQ(Saved().BeltPackItems.size(), 1u);
    EXPECT_EQ(Saved().BeltPackItems[0].first, lit);
    EXPECT_EQ(Saved().BeltPackItems[0].second, 1);
    EXPECT_EQ(Saved().BeltPackItemBorning, nstd::string("lit_lantern"));
    // The player's file keeps it: written, read back by a new manager, it gives a new belt
    // the lit lantern alone.
    GetProfileManager()->Save(true);
    std::string file;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "user"))
        if (entry.path().filename() == "Profile.xml")
            file = vfstest::ReadFile(entry.path());
    EXPECT_NE(file.find("BeltPackItemBorning=\"lit_lantern\""), std::string::npos) << file;
    ProfileManagerHolder::Create("Profiles.xml");
    GetProfileManager()->SelectOrAddProfile(nstd::string("Ann"));
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GameMode = ProfileGameState::kModeStory;
    boost::intrusive_ptr<NewBeltPackWidget> reloaded(new NewBeltPackWidget(nstd::string("shore")));
    ASSERT_EQ(reloaded->GetItemCount(), 1);
    EXPECT_EQ(reloaded->GetItem(0)->GetId(), nstd::string("lit_lantern"));
    EXPECT_EQ(reloaded->GetItem(0)->count, 1);
    // On screen the merge goes on as before.
    RunUntilIdle();
    EXPECT_EQ(Ids(), std::vector<std::string>{"lit_lantern"});
}

// Another part of an item already in the belt: a save at any moment of its appearance (the
// zoom, the hold, the flight) stores the count it will have, one more than before, and once
// it has landed the count has grown by exactly one.
TEST_F(BeltTest, ASaveDuringTheAppearanceOfAnotherPartStoresTheCountPlusOne)
{
    Build();
    Raise(Ops::kBornNoPerformance, "shell");
    Run(0.04f);
    NewBeltPackItemPtr shell = belt->FindItem(nstd::string("shell"));
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->count, 1);
    const int index = belt->IndexOfInfo(nstd::string("shell"));
    auto savedCount = [&] {
        belt->Save();
        for (const BeltItemPair& pair : Saved().BeltPackItems)
            if (pair.first == index)
                return pair.second;
        return 0;
    };
    Raise(Ops::kBorn, "shell");
    belt->UpdateF(2.0f);
    ASSERT_NE(dynamic_cast<Appear*>(belt->GetRunningAction()), nullptr);
    int frames = 0;
    for (; frames < 500 && belt->GetRunningAction() != nullptr; ++frames) {
        ASSERT_EQ(savedCount(), 2) << "after " << frames << " frames, live count " << shell->count;
        belt->UpdateF(2.0f);
    }
    EXPECT_GT(frames, 20) << "the zoom, the hold and the flight";
    RunUntilIdle();
    EXPECT_EQ(shell->count, 2);
    EXPECT_EQ(shell->shownCount, 2);
    EXPECT_EQ(savedCount(), 2);
}

TEST_F(BeltTest, AnAppearanceCutByASaveRunsItsReactionsWhenTheBeltIsBackOnScreen)
{
    Build();
    Raise(Ops::kBorn, "key");
    Raise(Ops::kBornNoPerformance, "lantern", 5.0f);
    Run(0.06f);
    belt->Save();
    EXPECT_EQ(Saved().BeltPackItemBorning, nstd::string("key"));
    ASSERT_EQ(Saved().GE_BeltPackItems.size(), 1u);
    EXPECT_NEAR(Saved().GE_BeltPackItems[0].delay, 5.0f - 0.06f, 0.03f);
    EXPECT_TRUE(recorder.said.empty());
    // A new belt from the saved game runs them only once it is on screen, and only once.
    manager.RemoveWidget(belt.get());
    belt.reset(new NewBeltPackWidget(nstd::string("shore")));
    EXPECT_TRUE(recorder.said.empty()) << "not while the location loads";
    manager.AddWidget(belt.get());
    EXPECT_EQ(recorder.said, std::vector<std::string>{"state Shore.door unlockable"});
    manager.RemoveWidget(belt.get());
    manager.AddWidget(belt.get());
    EXPECT_EQ(recorder.said.size(), 1u) << "shown again: not again";
    EXPECT_EQ(Ids(), std::vector<std::string>{"key"});
    Run(5.0f);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"key", "lantern"}));
}

} // namespace
} // namespace belttest

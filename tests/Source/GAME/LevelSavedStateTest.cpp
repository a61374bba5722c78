// Level boards in the saved game: a level and its objects written into the player's
// profile, the profile file written and read back, and a new level restored from it.
#include "LevelTestSupport.h"

#include "GameObjects/Capture_Obj.h"
#include "GameObjects/Drag_Obj.h"
#include "GameObjects/Key_Obj.h"
#include "SavedProfileSupport.h"
#include "tesk/_fendle/WidgetManager.h"

#include <gtest/gtest.h>

namespace {

using leveltest::ClickAt;
using leveltest::Desc;
using leveltest::FinishedLevel;
using leveltest::TestLocation;

// Looks up by short name: the "store." prefix is added here, so this serves the store level alone.
// The result is null both when no object has the name and when the object found is of another
// class than Kind. The tests dereference it unchecked, so a renamed object in the level's data
// ends in a crash rather than a failed expectation.
template <class Kind>
Kind* Find(Level_Board& level, const char* name)
{
    return dynamic_cast<Kind*>(level.FindObject(nstd::string("store.") + name));
}

class SavedLevelTest : public ::testing::Test {
protected:
    std::string SaveAndRestart() { return profile.SaveAndRestart(); }
    const LevelState* Saved(TestLocation& location) { return profile.Level(location.name, "store"); }

    savetest::StoryProfile profile;
};

TEST_F(SavedLevelTest, SaveQuitAndRestartPutsEveryObjectBackAndSavesTheSameBytes)
{
    TestLocation location;
    location.cursor = new Level_Cursor(location.name);
    // The returned state is dropped; the call is made for its effect on the profile, before a
    // level is built or saved.
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState(location.name);
    {
        // This level lives only inside the braces. The test lets go of it before the restart, so
        // whatever the second level shows must have come through the profile.
        Level_BoardPtr level = FinishedLevel(location, Desc("store"));
        location.current = level.get();
        level->SetActive(true, false);
        ClickAt(location, *level, 50, 50);  // lamp: dim now, on in 4 seconds
        ClickAt(location, *level, 150, 50);  // the net in the hand
        ClickAt(location, *level, 250, 50);  // over the moth
        // A value strictly between the ends, so a restore that snapped the lever to 0 or 1 would
        // be noticed.
        Find<Drag_Obj>(*level, "lever")->SetProgress(0.6f);
        ClickAt(location, *level, 650, 50);  // the door's menu opens
        ClickAt(location, *level, 450, 50);  // the shell in the hand
        ClickAt(location, *level, 550, 50);  // into the chest
        // Takes one second off the lamp's four, so the save has to carry a partly run wait: 3
        // seconds are left, which the last step of the test uses up.
        level->OnGameUpdate(1.0f);
        // Pushed after the update, so the one-second step above does not touch its 2 seconds.
        level->DelayedSkipPoints().push_back(GameEvent_SkipPoint{"store", 2.0f});
        // Stops here if the clicks did not catch the moth, since the captive checks after the
        // restore would then mean nothing.
        ASSERT_EQ(Find<Capture_Obj>(*level, "net")->Captive(), level->FindObject(nstd::string("store.moth")));
        level->SaveState(false);
    }
    // Kept as the reference for the byte comparison after the second save.
    const std::string first = SaveAndRestart();
    ASSERT_NE(first.find("CapturedObjName=\"store.moth\""), std::string::npos) << first;
    // The closing quote is left out on purpose: 0.6 is stored as a float, and its text may carry
    // more digits.
    EXPECT_NE(first.find("drag_progress=\"0.6"), std::string::npos);
    EXPECT_NE(first.find("KeyIsOpened=\"1\""), std::string::npos);

    Level_BoardPtr level = FinishedLevel(location, Desc("store"));
    location.current = level.get();
    level->RestoreState(*Saved(location));
    GameObject* lamp = level->FindObject(nstd::string("store.lamp"));
    EXPECT_EQ(lamp->StateIndex(), 1);
    // The captive must be the new level's own moth. The file holds only the name "store.moth", so
    // the pointer has to be found again among the restored objects.
    EXPECT_EQ(Find<Capture_Obj>(*level, "net")->Captive(), level->FindObject(nstd::string("store.moth")));
    EXPECT_FLOAT_EQ(Find<Drag_Obj>(*level, "lever")->Progress(), 0.6f);
    EXPECT_EQ(Find<Drag_Obj>(*level, "lever")->StateIndex(), 2);
    EXPECT_TRUE(Find<Key_Obj>(*level, "door")->IsOpen());
    EXPECT_TRUE(level->FindObject(nstd::string("store.chest"))->Settings().appliedObjects[0].runtime);
    ASSERT_EQ(level->DelayedSkipPoints().size(), 1u);

    // Saved before the level is activated or any time passes. An update in between would shorten
    // the lamp's remaining wait and the text would no longer equal the first.
    level->SaveState(false);
    EXPECT_EQ(SaveAndRestart(), first) << "save -> load -> save gives the same Profile.xml bytes";

    level->SetActive(true, false);
    // Exactly the rest of the wait: 4 seconds less the 1 that ran before the save. Had the wait
    // started over, the lamp would still be at index 1.
    level->OnGameUpdate(3.0f);
    EXPECT_EQ(lamp->StateIndex(), 2) << "the waiting state change resumed with its remaining 3 seconds";
}

TEST_F(SavedLevelTest, RecordsFindTheirObjectsByNameAndADestroyedLevelKeepsOnlyItsMark)
{
    TestLocation location;
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState(location.name);
    LevelState record(nstd::string("store"));
    ObjectState lever;
    // Record ids are the short names, without the "store." that FindObject needs.
    lever.id = "lever";
    lever.drag_progress = 1.0f;
    ObjectState gone;
    gone.id = "statue";
    gone.state = 2;
    ObjectState lamp;
    lamp.id = "lamp";
    lamp.state = 2;
    // Matched by position, the statue's state 2 would land on whichever object comes first.
    // Matched by name, it finds no object and is passed over, and the two records after it still
    // apply.
    record.Objs = {gone, lever, lamp};  // another order than the level's, one object removed

    Level_BoardPtr level = FinishedLevel(location, Desc("store"));
    level->RestoreState(record);
    EXPECT_EQ(level->FindObject(nstd::string("store.lamp"))->StateIndex(), 2);
    EXPECT_FLOAT_EQ(Find<Drag_Obj>(*level, "lever")->Progress(), 1.0f);
    EXPECT_EQ(level->FindObject(nstd::string("store.net"))->StateIndex(), 0) << "no record: its starting state";

    Ovek::GenerateEvent(GameEvent_Destroy{"store"});
    ASSERT_TRUE(level->IsDestroyed());
    level->SaveState(true);
    // No restart here: the record is read back from the profile straight after SaveState.
    const LevelState* saved = Saved(location);
    EXPECT_TRUE(saved->completed);
    EXPECT_TRUE(saved->Objs.empty());
}

} // namespace

namespace {

// Objects kept hidden or disabled by their flags (a state's, or the element's own for an
// object without states) are still hidden and disabled after save, Profile.xml and restore,
// once their visuals are made, and a later state change shows them again.
TEST(SavedLevelFlagsTest, HiddenAndDisabledObjectsStaySoAfterARestore)
{
    savetest::StoryProfile profile;
    TestLocation location;
    GetProfileManager()->GetCurrentProfileForWrite().gameState.GetLocationState(location.name);
    struct Expected {
        const char* name;
        bool visible;
        bool enabled;
    };
    const Expected cases[] = {{"path", false, false}, {"door", true, false}, {"mark", false, false}};
    // An ASSERT in this lambda returns from the lambda only, so the test itself goes on after a
    // missing object. It also needs the lambda to return nothing.
    auto check = [&cases](Level_Board& level, const char* when) {
        for (const Expected& e : cases) {
            GameObject* object = level.FindObject(nstd::string("lookout.") + e.name);
            ASSERT_NE(object, nullptr) << e.name;
            EXPECT_EQ(object->StateIndex(), 0) << when << " " << e.name;
            EXPECT_EQ(object->IsVisible(), e.visible) << when << " " << e.name;
            EXPECT_EQ(object->IsEnabled(), e.enabled) << when << " " << e.name;
            // Alpha is checked besides the flag, since an object marked hidden could still be
            // drawn if its visual were made opaque.
            EXPECT_EQ(object->getAlpha(), e.visible ? 255 : 0) << when << " " << e.name;
        }
    };
    {
        Level_BoardPtr level = FinishedLevel(location, Desc("lookout"));
        // The record is dereferenced before this level was ever saved, so the profile must already
        // hold one for it.
        level->RestoreState(*profile.Level(location.name, "lookout"));
        Fendle::WidgetManager manager;
        manager.AddWidget(level.get());
        location.current = level.get();
        level->SetActive(true, true);
        level->OnGameUpdate(1.0f);
        check(*level, "new game");
        level->SaveState(false);
        manager.RemoveWidget(level.get());
    }
    profile.SaveAndRestart();

    Level_BoardPtr level = FinishedLevel(location, Desc("lookout"));
    level->RestoreState(*profile.Level(location.name, "lookout"));
    Fendle::WidgetManager manager;
    manager.AddWidget(level.get());
    location.current = level.get();
    level->SetActive(true, false);
    check(*level, "restored");
    level->OnGameUpdate(1.0f);
    // Checked again after a second, so that a fade or a delayed change bringing an object back
    // would show.
    check(*level, "restored, a second later");

    Ovek::GenerateEvent(GameEvent_ChangeState{"lookout.path", "shown", 0, 0.0f});
    // The change has no delay, but the alpha needs time to climb from 0 to 255.
    level->OnGameUpdate(1.0f);
    GameObject* path = level->FindObject(nstd::string("lookout.path"));
    EXPECT_TRUE(path->IsVisible() && path->IsEnabled());
    EXPECT_EQ(path->getAlpha(), 255) << "faded in";
    manager.RemoveWidget(level.get());
}

} // namespace

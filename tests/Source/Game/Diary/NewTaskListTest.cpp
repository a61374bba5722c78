// The task list: tasks opened and completed by events, listed newest first, some only on the
// casual difficulty, changes that wait for their delay, and the profile record across a
// reload of the location.
#include "../../InGame/InGameTestSupport.h"
#include "Game/Diary/NewTaskList.h"
#include "tesk/_ovek/AnimaControl.h"
#include "tesk/core/Generator.h"
#include "tesk/core/Vfs.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// A page with the open animation and the text node where the list looks for them.
const char* kPage =
    "<SceneGraph><Resources/><Group>"
    "<Group name=\"animas\"><Group name=\"anima_open\" anima=\"anims/open\"><Text text=\"dim\"/></Group></Group>"
    "<Group name=\"Taskas\"><Text name=\"TaskText\" pos=\"0 0 0\" text=\"\"/></Group>"
    "</Group></SceneGraph>";

const char* kTasks =
    "<TaskList>"
    "<Task text=\"T1\" born=\"b1\" die=\"d1\"/>"
    "<Task text=\"T2\" born=\"b2\" die=\"d2\" advanced_mode=\"false\"/>"
    "<Task text=\"T3\" born=\"b3\" die=\"d3\"/>"
    "<Task text=\"T4\" born=\"b4\" die=\"d4\" NeedSave=\"false\"/>"
    "</TaskList>";

class NewTaskListTest : public ingametest::InGameTest {
protected:
    void SetUp() override
    {
        InGameTest::SetUp();
        Write("locations/!TaskList/page.obj.xml", kPage);
        Write("locations/!TaskList/anims/open.xml", guitest::kGlowContainer);
        Write("locations/shore/TaskList.xml", kTasks);
        Mount();
        Game().Difficulty = 0;
    }

    NewTaskListPtr NewList()
    {
        NewTaskListPtr list(new NewTaskList);
        list->Load("./locations", "shore");
        return list;
    }
    static void Raise(const char* id, float delay = 0.0f)
    {
        GameEvent_TaskList record;
        record.id = id;
        record.delay = delay;
        Ovek::Generator<GameEvent_TaskList>::Raise(record);
    }
    static std::string Text(const NewTaskList& list) { return list.GetText().str(); }
};

TEST_F(NewTaskListTest, OpenTasksAreListedNewestFirstAndLeaveTheListWhenDone)
{
    NewTaskListPtr list = NewList();
    EXPECT_EQ(Text(*list), "");
    Raise("b2");
    Raise("b1");
    Raise("b3");
    Raise("b3");  // an open task ignores its birth
    EXPECT_EQ(Text(*list), "T3\\nT1\\nT2\\n");
    Raise("d1");
    EXPECT_EQ(Text(*list), "T3\\nT2\\n");
    // Ended before it was ever opened: done, never listed, and its birth comes too late.
    Raise("d4");
    Raise("b4");
    Raise("unknown");
    EXPECT_EQ(Text(*list), "T3\\nT2\\n");
    EXPECT_EQ(list->LastOrder(), 3);

    // The advanced difficulty hides the tasks meant for casual players only.
    Game().Difficulty = 1;
    list->UpdateText();
    EXPECT_EQ(Text(*list), "T3\\n");
}

TEST_F(NewTaskListTest, WhileOpenTheTextWaitsAndTheOpenAnimationRunsBothWays)
{
    NewTaskListPtr list = NewList();
    manager.AddWidget(list.get());
    EXPECT_FALSE(list->IsPointVisible(10, 10));
    list->Show(true);
    EXPECT_TRUE(list->IsPointVisible(10, 10));
    Raise("b1");
    EXPECT_EQ(Text(*list), "") << "an open list keeps its text until it is opened again";
    Click(500, 500);  // a click anywhere closes it
    EXPECT_FALSE(list->IsShown());
    list->Show(true);
    EXPECT_EQ(Text(*list), "T1\\n");
    manager.RemoveWidget(list.get());
}

TEST_F(NewTaskListTest, DelayedChangesWaitForTheUpdatesAndAreSavedWithWhatRemains)
{
    NewTaskListPtr list = NewList();
    manager.AddWidget(list.get());
    Raise("b1", 2.0f);
    Raise("b3", 0.0f);
    EXPECT_EQ(Text(*list), "T3\\n");
    Step(1.5f);
    EXPECT_EQ(Text(*list), "T3\\n");
    list->Save();
    ASSERT_EQ(Record().GE_TaskLists.size(), 1u);
    EXPECT_EQ(Record().GE_TaskLists[0].id, nstd::string("b1"));
    EXPECT_NEAR(Record().GE_TaskLists[0].delay, 0.5f, 1e-4f);
    Step(0.6f);
    EXPECT_EQ(Text(*list), "T1\\nT3\\n");
    EXPECT_TRUE(list->Pending().empty());
    manager.RemoveWidget(list.get());
}

TEST_F(NewTaskListTest, AReloadRestoresSavedTasksInTheirOrderAndContinuesTheNumbering)
{
    {
        NewTaskListPtr list = NewList();
        Raise("b3");
        Raise("b1");
        Raise("b4");
        Raise("d1");
        Raise("b2", 5.0f);
        list->Save();
    }
    // The record lists every task that was born, in its order, with its done flag.
    ASSERT_EQ(Record().Tasks.size(), 3u);
    EXPECT_EQ(Record().Tasks[0].ID, nstd::string("T3"));
    EXPECT_EQ(Record().Tasks[1].ID, nstd::string("T1"));
    EXPECT_EQ(Record().Tasks[1].Done, 1);
    EXPECT_EQ(Record().Tasks[2].ID, nstd::string("T4"));
    // A key the file no longer has stays in the record untouched.
    Record().Tasks.push_back(TaskRecord{"GONE", 0});

    NewTaskListPtr list = NewList();
    EXPECT_EQ(list->LastOrder(), 2);
    // T4 is not saved-restored: it starts unborn again.
    list->UpdateText();
    EXPECT_EQ(Text(*list), "T3\\n");
    Raise("b4");
    Raise("b4");
    EXPECT_EQ(Text(*list), "T4\\nT3\\n");
    EXPECT_EQ(list->LastOrder(), 3);
    // The waiting birth of T2 came back with the location.
    ASSERT_EQ(list->Pending().size(), 1u);
    manager.AddWidget(list.get());
    Step(5.0f);
    EXPECT_EQ(Text(*list), "T2\\nT4\\nT3\\n");
    list->Save();
    EXPECT_EQ(Record().Tasks[3].ID, nstd::string("GONE"));
    manager.RemoveWidget(list.get());
}

TEST_F(NewTaskListTest, WithoutTheFileOrThePageTheListStillTakesEventsAndSaves)
{
    Write("locations/!TaskList/page.obj.xml", "<SceneGraph><Broken");
    std::filesystem::remove(Dirs() / "locations/shore/TaskList.xml");
    tesk::vfs::Shutdown();
    tesk::vfs::SetResourceFolder(tesk::vfs::Path(root.c_str(), true));
    tesk::vfs::Init();
    Mount();
    NewTaskListPtr list(new NewTaskList);
    list->Load("./locations", "shore");
    Raise("b1", 1.0f);
    list->Show(true);
    EXPECT_EQ(Text(*list), "");
    EXPECT_TRUE(list->Tasks().empty());
    list->Save();
    EXPECT_EQ(Record().GE_TaskLists.size(), 1u);
}

} // namespace

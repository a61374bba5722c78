// Delayed records: kept, counted down by the owner's update, acted on when due.
#include <gtest/gtest.h>

#include "Events/GameEventRecords.h"
#include "GameObjects/PendingEvents.h"

#include <string>
#include <vector>

namespace {

GameEvent_ChangeState State(const char* name, float delay)
{
    GameEvent_ChangeState record;
    record.obj_name = name;
    record.delay = delay;
    return record;
}

TEST(PendingEventsTest, DelaysRunOutInArrivalOrder)
{
    PendingEvents<GameEvent_ChangeState> pending;
    // True tells the caller to act at once, and the record is not kept. Zero and negative delays
    // both count as due, so three of the five arrivals stay in the list.
    EXPECT_TRUE(pending.Arrive(State("now", 0.0f)));
    EXPECT_TRUE(pending.Arrive(State("negative", -1.0f)));
    EXPECT_FALSE(pending.Arrive(State("b", 1.0f)));
    EXPECT_FALSE(pending.Arrive(State("a", 0.5f)));
    EXPECT_FALSE(pending.Arrive(State("c", 1.0f)));
    ASSERT_EQ(pending.Items().size(), 3u);

    std::vector<std::string> acted;
    auto act = [&](const GameEvent_ChangeState& record) { acted.push_back(record.obj_name.str()); };
    // Takes 0.5 from each record: "a" reaches zero and acts although "b" arrived earlier, and "b"
    // moves to the front with 0.5 left. The next update ends "b" and "c" together, in arrival
    // order.
    pending.Update(0.5f, act);
    EXPECT_EQ(acted, std::vector<std::string>{"a"});
    EXPECT_FLOAT_EQ(pending.Items()[0].delay, 0.5f) << "the remaining delay is what a save keeps";
    pending.Update(0.5f, act);
    EXPECT_EQ(acted, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(pending.empty());
}

TEST(PendingEventsTest, RecordsAddedWhileActingWaitForTheNextUpdate)
{
    PendingEvents<GameEvent_setDone> pending;
    GameEvent_setDone first;
    first.obj_name = "first";
    first.delay = 0.1f;
    pending.Arrive(first);
    int calls = 0;
    // Calls Arrive while Update is still running, so Update has to bear its list growing under it.
    // The new delay of 0.01 is far below the 1 second being counted, yet it must wait, or this
    // action would re-arm itself without end.
    auto act = [&](const GameEvent_setDone&) {
        ++calls;
        GameEvent_setDone again;
        again.obj_name = "again";
        again.delay = 0.01f;
        pending.Arrive(again);
    };
    pending.Update(1.0f, act);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(pending.Items().size(), 1u);
    EXPECT_EQ(pending.Items()[0].obj_name, "again");
}

} // namespace

// Tests of the event bus: priority order, re-entrant delivery, payload copies, slots.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tesk/core/Generator.h"
#include "tesk/core/ObjectPool.h"

namespace {

// The bus carries this by value: value tells one raise from another in the call log.
struct Ping {
    int value = 0;
    // Handlers add one each, so the raiser can see the shared copy come back.
    int hops = 0;
};

using CallLog = std::vector<std::string>;

// Records "name(value)" for every payload it receives, then runs its test action.
class Listener : public Ovek::Subscriber<Ping> {
public:
    // The log is held by reference and shared by the listeners of a test, which is how the order
    // between them is recorded. It must outlive them, so tests declare it first.
    Listener(std::string name, CallLog& log) : mName(std::move(name)), mLog(log) {}

    // May be left empty; OnEvent then only records and counts.
    std::function<void(Ping&)> action;

    void OnEvent(Ping& ping) override
    {
        // The entry is made before the action runs, so a payload raised by the action appears
        // after the one that caused it.
        mLog.push_back(mName + "(" + std::to_string(ping.value) + ")");
        ++ping.hops;
        // The action stays last: it may delete this listener, and no member may be touched after
        // that.
        if (action)
            action(ping);
    }

private:
    std::string mName;
    CallLog& mLog;
};

// Clears the log first, so the result holds the calls of this raise alone, including those of
// payloads raised inside it.
CallLog Raise(Ovek::Generator<Ping>& generator, CallLog& log, int value)
{
    log.clear();
    generator.Generate(Ping{value});
    return log;
}

struct PriorityCase {
    std::vector<std::pair<const char*, int>> subscriptions;
    CallLog expected;
};

TEST(EventBusTest, DeliversInDescendingPriorityAndPlacesTiesByTheInsertRule)
{
    // The back is compared before the front. With A 5 and B 5 the only entry is both, and B goes
    // after it. With A 0, B -1 and C 0 the back is lower, so C ties with the front and goes before
    // A. In the last case D 3 is positive, walks forwards and stops before B.
    const PriorityCase cases[] = {
        {{{"A", 0}, {"B", 0}, {"C", 0}}, {"A(1)", "B(1)", "C(1)"}},
        {{{"A", -5}, {"B", 0}, {"C", 5}}, {"C(1)", "B(1)", "A(1)"}},
        {{{"A", 5}, {"B", -5}, {"C", 0}}, {"A(1)", "C(1)", "B(1)"}},
        {{{"A", 0}, {"B", 5}, {"C", -5}}, {"B(1)", "A(1)", "C(1)"}},
        // A tie at the back goes after its equals, one at the front before them.
        {{{"A", 5}, {"B", 5}}, {"A(1)", "B(1)"}},
        {{{"A", 0}, {"B", -1}, {"C", 0}}, {"C(1)", "A(1)", "B(1)"}},
        // Inside the list: after equals when walking back (p <= 0), before them forwards.
        {{{"A", 1}, {"B", 0}, {"C", -1}, {"D", 0}}, {"A(1)", "B(1)", "D(1)", "C(1)"}},
        {{{"A", 9}, {"B", 3}, {"C", -1}, {"D", 3}}, {"A(1)", "D(1)", "B(1)", "C(1)"}},
    };
    for (const PriorityCase& c : cases) {
        CallLog log;
        Ovek::Generator<Ping> generator;
        // The generator keeps plain pointers, so each listener is allocated on its own and does
        // not move when the vector grows. Declared last, the listeners are destroyed before the
        // generator and the log.
        std::vector<std::unique_ptr<Listener>> listeners;
        for (const auto& [name, priority] : c.subscriptions) {
            listeners.push_back(std::make_unique<Listener>(name, log));
            generator.Subscribe(listeners.back().get(), priority);
        }
        EXPECT_EQ(Raise(generator, log, 1), c.expected) << "first: " << c.subscriptions[0].first;
    }
}

TEST(EventBusTest, HandlersShareOnePayloadCopyThatTheRaiserGetsBack)
{
    CallLog log;
    Ovek::Generator<Ping> generator;
    EXPECT_EQ(generator.Generate(Ping{7, 0}).hops, 0);  // nobody listens: unchanged

    Listener first("first", log), second("second", log);
    // Starts at a value no handler can see, so a second listener that was never called would show.
    int hopsSeenBySecond = -1;
    // Sees 2: one hop from the first listener and its own, which OnEvent adds before it runs the
    // action.
    second.action = [&](Ping& ping) { hopsSeenBySecond = ping.hops; };
    generator.Subscribe(&first);
    generator.Subscribe(&second);
    const Ping original{7, 0};
    const Ping returned = generator.Generate(original);
    EXPECT_EQ(returned.hops, 2);
    EXPECT_EQ(hopsSeenBySecond, 2);
    EXPECT_EQ(original.hops, 0);
}

TEST(EventBusTest, GlobalChannelIsOnePerEventTypeAndRaiseUsesIt)
{
    // The type is local to this test, so its global channel has no listeners from elsewhere to
    // change the sums.
    struct Global {
        int value = 0;
    };
    struct Counter : Ovek::Subscriber<Global> {
        void OnEvent(Global& payload) override { payload.value += 10; }
    } counter;
    EXPECT_EQ(&Ovek::Generator<Global>::Instance(), &Ovek::Generator<Global>::Instance());
    Ovek::Generator<Global>::Instance().Subscribe(&counter);
    // Both ways of raising reach the one subscribed counter: 1 + 10 = 11 here and 2 + 10 = 12
    // through GenerateEvent.
    EXPECT_EQ(Ovek::Generator<Global>::Raise(Global{1}).value, 11);
    EXPECT_EQ(Ovek::GenerateEvent(Global{2}).value, 12);
}

TEST(EventBusTest, NestedRaiseReachesWaitingListenersBeforeTheOuterPayload)
{
    CallLog log;
    Ovek::Generator<Ping> generator;
    Listener l1("L1", log), l2("L2", log), l3("L3", log);
    // The check on value ends the recursion: L1 receives the inner payload too and would otherwise
    // raise for ever.
    l1.action = [&](Ping& ping) {
        if (ping.value == 1)
            generator.Generate(Ping{2});
    };
    for (Listener* l : {&l1, &l2, &l3})
        generator.Subscribe(l);
    // L1 raises 2 while L2 and L3 still wait for 1. The inner payload goes through all three
    // listeners first, and only then does the outer one go on to L2 and L3.
    EXPECT_EQ(Raise(generator, log, 1),
              (CallLog{"L1(1)", "L1(2)", "L2(2)", "L3(2)", "L2(1)", "L3(1)"}));
    // The list is intact afterwards.
    EXPECT_EQ(Raise(generator, log, 3), (CallLog{"L1(3)", "L2(3)", "L3(3)"}));
}

TEST(EventBusTest, ListenerSubscribedDuringDeliveryWaitsForTheOutermostToEnd)
{
    CallLog log;
    Ovek::Generator<Ping> generator;
    Listener first("A", log), late("Late", log);
    // Only payload 1 subscribes the newcomer, so the later raise of 3 does not subscribe it again.
    // Late gets neither 1 nor 2 and joins at 3.
    first.action = [&](Ping& ping) {
        if (ping.value == 1) {
            generator.Subscribe(&late);
            generator.Generate(Ping{2});  // the newcomer misses the inner payload too
        }
    };
    generator.Subscribe(&first);
    EXPECT_EQ(Raise(generator, log, 1), (CallLog{"A(1)", "A(2)"}));
    EXPECT_EQ(Raise(generator, log, 3), (CallLog{"A(3)", "Late(3)"}));
}

TEST(EventBusTest, HandlersMayDisconnectThemselvesOthersOrDestroyTheirListener)
{
    CallLog log;
    Ovek::Generator<Ping> generator;
    Listener once("Once", log), next("Next", log), last("Last", log);
    // A plain pointer, because the listener deletes itself in its handler and an owner here would
    // delete it twice.
    auto* doomed = new Listener("Doomed", log);
    once.action = [&](Ping&) {
        once.UnsubscribeAll();
        next.UnsubscribeAll();  // next in line: not called any more
    };
    doomed->action = [doomed](Ping&) { delete doomed; };
    generator.Subscribe(&once);
    generator.Subscribe(&next);
    generator.Subscribe(doomed);
    generator.Subscribe(&last);
    // Delivery must find its way on after the current entry, the next one, and a whole listener
    // have gone, and still reach Last.
    EXPECT_EQ(Raise(generator, log, 1), (CallLog{"Once(1)", "Doomed(1)", "Last(1)"}));
    EXPECT_EQ(Raise(generator, log, 2), (CallLog{"Last(2)"}));
}

TEST(EventBusTest, DestroyingAListenerLeavesEveryChannelAndReturnsItsPoolBlocks)
{
    tesk::mem::ObjectPool& pool = Ovek::SubscriberBase::SlotPool();
    EXPECT_STREQ(pool.Name(), "!SubscriberSlots");
    CallLog log;
    Ovek::Generator<Ping> a, b, c;
    Listener stays("Stays", log);
    // The pool is shared by all subscribers, so the counts are checked relative to this value.
    const size_t usedBefore = pool.Used();
    {
        Listener everywhere("Everywhere", log);
        for (auto* generator : {&a, &b, &c}) {
            generator->Subscribe(&everywhere);
            generator->Subscribe(&stays);
        }
        // Each listener's first subscription uses its own slot, the other two are pooled.
        EXPECT_EQ(pool.Used(), usedBefore + 4);
    }
    // Two listeners with two pooled slots each made 4. The destroyed one gives its 2 back, and
    // Stays keeps its own.
    EXPECT_EQ(pool.Used(), usedBefore + 2);
    for (auto* generator : {&a, &b, &c})
        EXPECT_EQ(Raise(*generator, log, 1), (CallLog{"Stays(1)"}));
}

TEST(EventBusTest, ChannelDestroyedFirstReleasesItsListenersAndCopiesStartUnsubscribed)
{
    CallLog log;
    Listener listener("L", log);
    {
        // Ends before its listener does. The listener must come out unlinked and able to subscribe
        // to another channel.
        Ovek::Generator<Ping> shortLived;
        shortLived.Subscribe(&listener);
    }
    Ovek::Generator<Ping> generator;
    generator.Subscribe(&listener);
    // The copy takes over the name and the log but no subscription; had it been subscribed as
    // well, "L(1)" would appear twice.
    Listener copy(listener);
    EXPECT_EQ(Raise(generator, log, 1), (CallLog{"L(1)"}));
}

} // namespace

// Tests of the event bus used from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tesk/core/Generator.h"

namespace {

// The priorities of the handlers that one delivery reached, in call order.
struct Tick {
    static constexpr int kMaxCalls = 16;
    int calls = 0;
    int priorities[kMaxCalls] = {};
};

class Ordered : public Ovek::Subscriber<Tick> {
public:
    explicit Ordered(int priority) : mPriority(priority) {}

    int Priority() const { return mPriority; }
    std::atomic<int> received{0};

    void OnEvent(Tick& tick) override
    {
        // Deliveries on one channel never overlap, whichever threads raise.
        EXPECT_EQ(++sActive, 1);
        if (tick.calls < Tick::kMaxCalls)
            tick.priorities[tick.calls] = mPriority;
        ++tick.calls;
        ++received;
        --sActive;
    }

private:
    static inline std::atomic<int> sActive{0};
    const int mPriority;
};

void ExpectDescending(const Tick& tick)
{
    ASSERT_LE(tick.calls, Tick::kMaxCalls);
    for (int i = 1; i < tick.calls; ++i)
        EXPECT_GE(tick.priorities[i - 1], tick.priorities[i]);
}

TEST(EventBusThreadTest, DeliveryStaysInPriorityOrderWhileOtherThreadsSubscribeAndRaise)
{
    constexpr int kWorkers = 2;
    constexpr int kWorkerRounds = 1500;
    constexpr int kMainRaises = 3000;
    Ovek::Generator<Tick> generator;
    Ordered fixed[] = {Ordered(30), Ordered(20), Ordered(10), Ordered(-10)};
    for (Ordered& listener : fixed)
        generator.Subscribe(&listener, listener.Priority());

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&generator] {
            const int priorities[] = {25, 0, -20, 10};
            for (int i = 0; i < kWorkerRounds; ++i) {
                auto passing = std::make_unique<Ordered>(priorities[i % 4]);
                generator.Subscribe(passing.get(), passing->Priority());
                ExpectDescending(generator.Generate(Tick{}));
                // Once this returns the listener is called nowhere, so it may go.
                passing->UnsubscribeAll();
            }
        });
    }
    for (int i = 0; i < kMainRaises; ++i)
        ExpectDescending(generator.Generate(Tick{}));
    for (auto& worker : workers)
        worker.join();

    for (Ordered& listener : fixed)
        EXPECT_EQ(listener.received, kMainRaises + kWorkers * kWorkerRounds);
}

// A worker subscribes while the main thread is inside a handler: the subscription neither
// waits for the delivery nor joins it, and the newcomer gets the next payload.
TEST(EventBusThreadTest, SubscriptionFromAnotherThreadDuringDeliveryJoinsAfterIt)
{
    Ovek::Generator<Tick> generator;
    Ordered newcomer(5);
    struct Host : Ovek::Subscriber<Tick> {
        std::function<void()> duringDelivery;
        void OnEvent(Tick& tick) override
        {
            ++tick.calls;
            if (duringDelivery)
                duringDelivery();
        }
    } host;
    host.duringDelivery = [&] {
        std::thread worker([&] { generator.Subscribe(&newcomer, newcomer.Priority()); });
        worker.join();
    };
    generator.Subscribe(&host);
    EXPECT_EQ(generator.Generate(Tick{}).calls, 1);
    host.duringDelivery = nullptr;
    const Tick next = generator.Generate(Tick{});
    EXPECT_EQ(next.calls, 2);
    EXPECT_EQ(next.priorities[0], 5);
    EXPECT_EQ(newcomer.received, 1);
}

// The handler runs on the main thread while a worker disconnects it; the worker must
// come back only after the handler has returned, so it may then destroy the listener.
TEST(EventBusThreadTest, DisconnectFromAnotherThreadWaitsForTheRunningHandler)
{
    struct Slow : Ovek::Subscriber<Tick> {
        std::atomic<bool> inside{false};
        std::atomic<bool> workerWaiting{false};
        std::atomic<bool> done{false};
        void OnEvent(Tick&) override
        {
            inside = true;
            while (!workerWaiting)
                std::this_thread::yield();
            // Give a disconnect that does not wait every chance to finish first.
            for (int i = 0; i < 20000; ++i)
                std::this_thread::yield();
            done = true;
        }
    };
    Ovek::Generator<Tick> generator;
    auto slow = std::make_unique<Slow>();
    generator.Subscribe(slow.get());

    std::thread worker([&] {
        while (!slow->inside)
            std::this_thread::yield();
        slow->workerWaiting = true;
        slow->UnsubscribeAll();
        EXPECT_TRUE(slow->done);
        slow.reset();
    });
    generator.Generate(Tick{});
    worker.join();
    EXPECT_EQ(generator.Generate(Tick{}).calls, 0);
}

} // namespace

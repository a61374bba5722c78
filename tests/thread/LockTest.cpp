// Tests of the recursive critical section and the semaphore.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tesk/thread/CriticalSection.h"
#include "tesk/thread/Semaphore.h"

namespace {

using tesk::thread::CriticalSection;
using tesk::thread::Semaphore;

// Checks mutual exclusion by running an unguarded increment from several threads and comparing the
// total with the number of increments requested. CountUnderLock runs the threads, and its callers
// pass the lock, increment and unlock steps as a lambda. The other tests follow nesting depth or
// semaphore count, one of them handing a value between two threads.
constexpr int kThreads = 4;
constexpr int kRounds = 20000;
constexpr int kAllRounds = kThreads * kRounds;

// Several threads at once add to a plain counter through `lockedAdd`; a lock that lets
// two threads in at the same time loses increments.
template <class LockedAdd>
int CountUnderLock(LockedAdd lockedAdd)
{
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
                lockedAdd(counter);
        });
    // After the joins all increments are visible to this thread, so counter can be read without a
    // lock.
    for (auto& thread : threads)
        thread.join();
    return counter;
}

TEST(CriticalSectionTest, CountsNestedEntriesOfItsOwner)
{
    CriticalSection section;
    for (int i = 0; i < 3; ++i)
        section.Enter();
    EXPECT_EQ(section.GetDepth(), 3);
    section.Leave();
    section.Leave();
    EXPECT_EQ(section.GetDepth(), 1);
    section.Leave();
    EXPECT_EQ(section.GetDepth(), 0);
}

TEST(CriticalSectionTest, ExcludesOtherThreadsUntilTheLastLeave)
{
    CriticalSection section;
    EXPECT_EQ(CountUnderLock([&](int& counter) {
                  section.Enter();
                  // If the first Leave already freed the section, the second could end another
                  // thread's hold and increments could be lost.
                  section.Enter();
                  ++counter;
                  section.Leave();
                  section.Leave();
              }),
              kAllRounds);
}

TEST(SemaphoreTest, WithCountOneItIsAMutex)
{
    Semaphore mutex(1, 1);
    EXPECT_EQ(CountUnderLock([&](int& counter) {
                  mutex.Wait();
                  ++counter;
                  mutex.Post();
              }),
              kAllRounds);
}

TEST(SemaphoreTest, WaitBlocksUntilPostAndPostStopsAtTheMaximum)
{
    Semaphore signal(0, 2);
    int handedOver = 0;
    std::thread waiter([&] {
        signal.Wait();
        EXPECT_EQ(handedOver, 42);
    });
    // handedOver is a plain int: writing before Post and reading after Wait is what orders the two
    // threads.
    handedOver = 42;
    EXPECT_TRUE(signal.Post());
    waiter.join();

    // The waiter used the first post, so the count goes 0, 1, 2, and the third post is refused.
    EXPECT_TRUE(signal.Post());
    EXPECT_TRUE(signal.Post());
    EXPECT_FALSE(signal.Post());
    signal.Wait();
    signal.Wait();
    EXPECT_TRUE(signal.Post());
}

} // namespace

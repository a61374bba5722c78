// Tests of the fixed-capacity lock-free pool and the named chunked object pools.
#include "tesk/core/FixedPool.h"
#include "tesk/core/Generator.h"
#include "tesk/core/ObjectPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using tesk::mem::FixedPool;
using tesk::mem::ObjectPool;

TEST(FixedPool, MaskIsTheSmallestAllOnesValueAboveTheCapacity)
{
    // The mask must lie strictly above the capacity: 3 gives 7 although 3 is itself all ones, and
    // 0 gives 1.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {1, 3}, {3, 7}, {4, 7}, {7, 15}, {256, 511}, {4096, 8191}};
    for (auto [capacity, mask] : cases)
        EXPECT_EQ(mask, FixedPool::MaskFor(capacity)) << capacity;
}

TEST(FixedPool, ExhaustionAndReuse)
{
    constexpr uint32_t kCapacity = 4096;
    // Three 32-bit words make the 12-byte slot passed to the pool. The pool works in this
    // caller-owned storage, so the vector must outlive it.
    std::vector<uint32_t> storage(kCapacity * 3);
    FixedPool pool(12, kCapacity, storage.data());
    EXPECT_EQ(8191u, pool.Mask());

    std::set<void*> slots;
    for (uint32_t i = 0; i < kCapacity; ++i) {
        void* slot = pool.Alloc();
        ASSERT_NE(nullptr, slot);
        ASSERT_TRUE(pool.Owns(slot));
        slots.insert(slot);
    }
    EXPECT_EQ(kCapacity, slots.size());
    EXPECT_EQ(0, pool.FreeCount());
    EXPECT_EQ(nullptr, pool.Alloc());

    // 3 * 100 words is 1200 bytes, the start of slot 100. With this the only free slot, the next
    // Alloc has to return it.
    void* returned = storage.data() + 3 * 100;
    pool.Free(returned);
    EXPECT_EQ(1, pool.FreeCount());
    EXPECT_EQ(returned, pool.Alloc());
    EXPECT_EQ(nullptr, pool.Alloc());

    FixedPool none(4, 0, nullptr);
    EXPECT_EQ(nullptr, none.Alloc());
}

TEST(FixedPool, SlotsAreNeverHandedToTwoThreadsAtOnce)
{
    constexpr uint32_t kCapacity = 64;
    constexpr int kThreads = 4;
    // The owner is checked straight after Alloc, so the test relies on a free slot keeping
    // everything behind its first word. The link field sets that word aside for the pool.
    struct Slot {
        uint32_t link;
        std::atomic<int> owner;
    };
    std::vector<Slot> storage(kCapacity);
    FixedPool pool(sizeof(Slot), kCapacity, storage.data());
    std::atomic<int> clashes{0};

    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<Slot*> held;
            for (int i = 0; i < 20000; ++i) {
                if (held.size() < 8) {
                    if (auto* slot = static_cast<Slot*>(pool.Alloc())) {
                        // The exchange marks the slot and returns the former owner in one atomic
                        // step. Anything but 0 means another thread still holds the same slot.
                        if (slot->owner.exchange(t) != 0)
                            ++clashes;
                        held.push_back(slot);
                    }
                    continue;
                }
                for (Slot* slot : held) {
                    // The mark is cleared before Free, because from that call on another thread
                    // may already have the slot and have written its own number.
                    if (slot->owner.exchange(0) != t)
                        ++clashes;
                    pool.Free(slot);
                }
                held.clear();
            }
            for (Slot* slot : held) {
                slot->owner.store(0);
                pool.Free(slot);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, clashes.load());
    EXPECT_EQ(int32_t(kCapacity), pool.FreeCount());
    std::set<void*> all;
    // Draining the pool afterwards shows that the free list came through intact: a lost slot would
    // make the set too small, and a cycle would keep the loop from ending.
    while (void* slot = pool.Alloc())
        all.insert(slot);
    EXPECT_EQ(kCapacity, all.size());
}

TEST(ObjectPool, BlocksComeFromTheFreeListThenTheChunkThenANewChunk)
{
    // Four blocks to a chunk, so the fifth allocation below has to open a second chunk. The 28
    // bytes are rounded up to a multiple of the strictest alignment.
    ObjectPool pool(28, 4, "TestBlocks");
    EXPECT_EQ(&pool, ObjectPool::FirstPool());
    EXPECT_EQ(&pool, ObjectPool::Find("TestBlocks"));
    EXPECT_GE(pool.BlockSize(), 28u);
    EXPECT_EQ(0u, pool.BlockSize() % alignof(std::max_align_t));

    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(static_cast<unsigned char*>(pool.Alloc()));
        std::memset(blocks.back(), 0xAB, 28);
    }
    EXPECT_EQ(5u, pool.Used());
    // Stops at block 3, since block 4 lies in the second chunk and its distance from block 0 is
    // not fixed.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(blocks[0] + i * pool.BlockSize(), blocks[i]); // carved from one chunk

    pool.Free(blocks[1]);
    pool.Free(blocks[3]);
    EXPECT_EQ(3u, pool.Used());
    EXPECT_EQ(blocks[3], pool.Alloc()); // last freed, first reused
    EXPECT_EQ(blocks[1], pool.Alloc());
    // Both freed blocks are in use again, so allocation goes on in the current chunk, one block
    // after blocks[4].
    EXPECT_EQ(blocks[4] + pool.BlockSize(), pool.Alloc());
    EXPECT_EQ(6u, pool.Used());
}

TEST(ObjectPool, ReleaseAllPoolsAndDestructionInAnyOrder)
{
    auto* first = new ObjectPool(8, 2, "First");
    auto* second = new ObjectPool(164, 256, "Second");
    // Leaves the first pool with memory but no block in use, the state in which a release may take
    // its chunks.
    first->Free(first->Alloc());
    auto* live = static_cast<unsigned char*>(second->Alloc());
    ObjectPool::ReleaseAllPools();
    EXPECT_EQ(0u, first->Used());
    EXPECT_NE(nullptr, first->Alloc()); // a released pool starts afresh
    // A pool that still hands out a block keeps its chunks: the block stays usable.
    EXPECT_EQ(1u, second->Used());
    std::memset(live, 0x5A, 164);
    second->Free(live);

    // One block is still handed out here; deleting the pool must work all the same and take its
    // name off the list.
    delete first; // not the newest: the list must stay whole
    EXPECT_EQ(nullptr, ObjectPool::Find("First"));
    EXPECT_EQ(second, ObjectPool::Find("Second"));
    delete second;
    EXPECT_EQ(nullptr, ObjectPool::Find("Second"));
}

// A listener whose second subscription lives in the subscription pool is still alive when
// the pools are released at shutdown; its later destruction unlinks that subscription.
TEST(ObjectPool, SubscriptionAliveAtReleaseStaysValid)
{
    struct Tick {
        int calls = 0;
    };
    struct Listener : Ovek::Subscriber<Tick> {
        void OnEvent(Tick& tick) override { ++tick.calls; }
    };
    Ovek::Generator<Tick> first;
    Ovek::Generator<Tick> second;
    auto listener = std::make_unique<Listener>();
    // The order matters: the first subscription does not come from the pool, so a second one is
    // needed to have a pooled block alive during the release.
    first.Subscribe(listener.get());
    second.Subscribe(listener.get()); // the pooled one
    ObjectPool::ReleaseAllPools();
    // Generate hands the event back, so calls tells how many listeners it reached.
    EXPECT_EQ(second.Generate(Tick{}).calls, 1);
    // Destroying the listener writes to the pooled subscription to unlink it, which is why the
    // release above must have left that block alone. Afterwards neither generator may reach the
    // listener.
    listener.reset();
    EXPECT_EQ(second.Generate(Tick{}).calls, 0);
    EXPECT_EQ(first.Generate(Tick{}).calls, 0);
}

} // namespace

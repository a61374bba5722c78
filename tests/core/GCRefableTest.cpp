// Tests of the reference-counted base and its intrusive-pointer hooks.
#include "tesk/core/GCRefable.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Follows the reference count of GCRefable through boost::intrusive_ptr, on one thread and on
// several. Tracked counts its destructions in an int owned by the test, which can still be read
// once the object is gone. Kept overrides the Destroy hook that the last release calls, so it can
// live on the stack.
struct Tracked : Ovek::GCRefable {
    explicit Tracked(int* destroyed) : destroyedCount(destroyed) {}
    ~Tracked() override { ++*destroyedCount; }
    int* destroyedCount;
};

// Reaching zero does not delete it, like the registered sounds.
struct Kept : Ovek::GCRefable {
    void Destroy() override { ++destroyCalls; }
    int destroyCalls = 0;
};

TEST(GCRefable, CountStartsAtZeroAndTheLastReleaseDestroysOnce)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(0, object->RefCount());
    {
        // The object is created with count 0, so the first pointer brings it to 1 and becomes an
        // owner.
        boost::intrusive_ptr<Tracked> first(object);
        EXPECT_EQ(1, object->RefCount());
        boost::intrusive_ptr<Tracked> second = first;
        EXPECT_EQ(2, object->RefCount());
        const boost::intrusive_ptr<Tracked>& same = second;
        second = same; // self-assignment keeps the count
        EXPECT_EQ(2, object->RefCount());
        first = nullptr;
        EXPECT_EQ(1, object->RefCount());
        EXPECT_EQ(0, destroyed);
        // A pointer to const counts as well, so the count can change through a const object.
        // Leaving the block drops both remaining references, from 2 to 0.
        boost::intrusive_ptr<const Tracked> readOnly(second);
        EXPECT_EQ(2, object->RefCount());
    }
    EXPECT_EQ(1, destroyed);

    Kept kept;
    {
        // The only reference ends with this block and calls Destroy, which merely counts, so kept
        // can still be read below.
        boost::intrusive_ptr<Kept> ref(&kept);
    }
    EXPECT_EQ(1, kept.destroyCalls);
    EXPECT_EQ(0, kept.RefCount());

    // A copy of an object is a new, unreferenced object.
    Kept copy(kept);
    EXPECT_EQ(0, copy.RefCount());
}

TEST(GCRefable, ReferencesTakenAndDroppedOnManyThreads)
{
    int destroyed = 0;
    boost::intrusive_ptr<Tracked> shared(new Tracked(&destroyed));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Capturing by value gives each thread a reference of its own for its whole run. With the
        // loop copies up to 1 + 4 + 4 = 9 references exist at once.
        threads.emplace_back([shared] {
            for (int i = 0; i < 5000; ++i) {
                boost::intrusive_ptr<Tracked> copy = shared;
                copy.reset();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // After the joins only the test's own pointer is left. A lost update in the 20000
    // take-and-drop pairs would show as another count.
    EXPECT_EQ(1, shared->RefCount());
    shared.reset();
    EXPECT_EQ(1, destroyed);
}

} // namespace

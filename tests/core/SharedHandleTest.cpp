// Tests of shared objects reached through pooled strong/weak handles.
#include "tesk/core/FixedPool.h"
#include "tesk/core/SharedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

using tesk::mem::SharedHandle;

// Counts its destructions in a counter owned by the test, so the number can still be read once the
// object is gone. The payload gives users something to read through a lock.
struct Instance : tesk::mem::SharedObject {
    explicit Instance(std::atomic<int>* destroyed) : destroyedCount(destroyed) {}
    ~Instance() override { ++*destroyedCount; }
    std::atomic<int>* destroyedCount;
    int payload = 42;
};

TEST(SharedHandle, LockFailsOnceTheObjectIsGoneAndTheBlockWaitsForWeakHolders)
{
    // The handle pool is shared by the whole process, so the test compares with the count at the
    // start instead of a fixed number.
    const int32_t freeAtStart = SharedHandle::Pool().FreeCount();
    std::atomic<int> destroyed{0};
    auto* instance = new Instance(&destroyed);
    SharedHandle* handle = instance->Handle();
    EXPECT_EQ(1, handle->strong.load());
    // The strong holders together own one weak count. AddWeak makes it 2, the last strong release
    // brings it back to 1, and ReleaseWeak below takes it to 0 and returns the block.
    EXPECT_EQ(1, handle->weak.load());
    EXPECT_EQ(freeAtStart - 1, SharedHandle::Pool().FreeCount());

    SharedHandle::AddWeak(handle); // a user that must not keep it alive
    // A successful lock adds a strong reference, which the caller has to give back with Release.
    auto* locked = SharedHandle::LockAs<Instance>(handle);
    ASSERT_EQ(instance, locked);
    EXPECT_EQ(42, locked->payload);
    SharedHandle::Release(handle);

    SharedHandle::Release(handle); // the creator's reference: the object goes
    EXPECT_EQ(1, destroyed.load());
    EXPECT_EQ(nullptr, SharedHandle::Lock(handle));
    // Reading the handle is still allowed here because this test's weak reference keeps the block
    // out of the pool.
    EXPECT_EQ(0, handle->strong.load());
    EXPECT_EQ(freeAtStart - 1, SharedHandle::Pool().FreeCount());

    SharedHandle::ReleaseWeak(handle);
    EXPECT_EQ(freeAtStart, SharedHandle::Pool().FreeCount());
    EXPECT_EQ(nullptr, SharedHandle::Lock(nullptr));
}

TEST(SharedHandle, TryDropLastOnlyWhenNobodyElseHoldsIt)
{
    std::atomic<int> destroyed{0};
    auto* instance = new Instance(&destroyed);
    SharedHandle* handle = instance->Handle();
    // The lock raises the strong count to 2, so TryDropLast must refuse and leave the count as it
    // was.
    ASSERT_NE(nullptr, SharedHandle::Lock(handle));
    EXPECT_FALSE(SharedHandle::TryDropLast(handle));
    EXPECT_EQ(2, handle->strong.load());
    SharedHandle::Release(handle);
    // With a count of 1 it drops to 0 in the same step, so no later Lock can succeed, but the
    // object is not deleted. That remains the caller's duty.
    EXPECT_TRUE(SharedHandle::TryDropLast(handle));
    EXPECT_EQ(0, destroyed.load()); // the owner learns it is alone; it deletes itself
    EXPECT_EQ(nullptr, SharedHandle::Lock(handle));
    delete instance;
    EXPECT_EQ(1, destroyed.load());
}

TEST(SharedHandle, ExhaustedPoolGivesNullAndRecovers)
{
    EXPECT_EQ(SharedHandle::kPoolCapacity, SharedHandle::Pool().Capacity());
    const auto freeAtStart = static_cast<size_t>(SharedHandle::Pool().FreeCount());
    std::vector<SharedHandle*> taken;
    // Handles without an object use up the pool until Create returns null.
    while (SharedHandle* handle = SharedHandle::Create(nullptr))
        taken.push_back(handle);
    EXPECT_EQ(freeAtStart, taken.size());
    EXPECT_EQ(0, SharedHandle::Pool().FreeCount());

    std::atomic<int> destroyed{0};
    // An object cannot exist without its handle, so construction throws. The count of 1 further
    // down shows that this failed attempt never ran the Instance destructor.
    EXPECT_THROW(new Instance(&destroyed), std::bad_alloc);

    // One returned handle is enough for construction to work again.
    SharedHandle::Free(taken.back());
    taken.pop_back();
    auto* instance = new Instance(&destroyed);
    SharedHandle::Release(instance->Handle());
    EXPECT_EQ(1, destroyed.load());

    // Later tests draw from the same pool, so the remaining handles must go back.
    for (SharedHandle* handle : taken)
        SharedHandle::Free(handle);
}

TEST(SharedHandle, UsersOnOtherThreadsNeverSeeADestroyedObject)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> destroyed{0};
        auto* instance = new Instance(&destroyed);
        SharedHandle* handle = instance->Handle();
        std::vector<std::thread> users;
        for (int t = 0; t < 3; ++t) {
            // The weak reference is taken before the thread starts. Taken inside the thread, it
            // could come after the release below, when the block may already be back in the pool.
            SharedHandle::AddWeak(handle);
            users.emplace_back([handle] {
                for (int i = 0; i < 2000; ++i) {
                    // Lock either fails or holds the object until Release, so the payload must
                    // read 42 even while the creator lets go.
                    if (auto* object = SharedHandle::LockAs<Instance>(handle)) {
                        EXPECT_EQ(42, object->payload);
                        SharedHandle::Release(handle);
                    }
                }
                SharedHandle::ReleaseWeak(handle);
            });
        }
        // Drops the creator's reference while the users are running. Whichever thread releases
        // last destroys the object, and the count after the joins shows it happened exactly once.
        SharedHandle::Release(handle);
        for (auto& user : users)
            user.join();
        EXPECT_EQ(1, destroyed.load());
    }
}

} // namespace

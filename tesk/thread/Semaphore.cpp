// A counting semaphore with a maximum count.
#include "tesk/thread/Semaphore.h"

namespace tesk::thread {

// Keeps a count under a mutex: Wait sleeps until it can take one, Post returns one.
Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount)
    : mCount(initialCount), mMaximum(maximumCount)
{
}

void Semaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    // Tested again after every wake, so a spurious wake never takes the count below zero.
    mAvailable.wait(lock, [this] { return mCount > 0; });
    --mCount;
}

bool Semaphore::Post()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mCount >= mMaximum)
            return false;
        ++mCount;
    }
    mAvailable.notify_one();
    return true;
}

} // namespace tesk::thread

// A counting semaphore with a maximum count.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tesk::thread {

// With initial and maximum count 1 it serves as a non-recursive mutex: a thread that
// holds it must not wait on it again.
class Semaphore {
public:
    Semaphore(int32_t initialCount, int32_t maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Waits without time-out until the count is above 0, then takes one.
    void Wait();
    // Gives one back; false, with the count unchanged, when that would pass the maximum.
    bool Post();

private:
    std::mutex mLock;
    std::condition_variable mAvailable;
    int32_t mCount;
    const int32_t mMaximum;
};

} // namespace tesk::thread

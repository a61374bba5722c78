// The worker-thread base class, sleeping and the main-thread test.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tesk::thread {

// Base of every long-lived worker. A worker runs once: Start moves it from created to
// started, and the state becomes finished when Run returns. A worker that must run again
// is a new object. The destructor is not virtual: derived workers are destroyed through
// their own type, and their owners Join before destroying them.
class Thread {
public:
    enum State : int32_t { kCreated = 0, kStarted = 1, kFinished = 2 };

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread();

    // False when the worker was started before (or its start failed).
    bool Start();
    // Waits without time-out until the thread has ended; returns at once without a thread.
    void Join();
    // True on a worker's thread once another thread waits in Join for it to end: whatever
    // the worker waits for from that thread will not come.
    static bool CurrentIsAwaited();

    int32_t GetState() const { return mState.load(std::memory_order_acquire); }
    // The id of the worker's thread; the "no thread" id until started.
    std::thread::id GetId() const { return mId.load(std::memory_order_acquire); }

protected:
    virtual void Run() = 0;
    // Marks a worker whose end the frames wait for (a loading thread): from Start until its
    // state reads finished it holds the virtual clock (MsTimer::HoldVirtualClock). Called
    // before Start.
    void HoldClockWhileRunning() { mHoldsClock = true; }

private:
    static int ThreadProc(Thread* self);

    std::atomic<int32_t> mState{kCreated};
    std::thread mHandle;
    // Stored by Start and by the worker itself, so the worker sees it from its first step.
    std::atomic<std::thread::id> mId;
    std::mutex mJoinLock;
    std::atomic<bool> mAwaited{false};
    bool mHoldsClock = false;
};

void Sleep(uint32_t milliseconds);

// True on the thread that ran the program's start-up.
bool IsMainThread();
std::thread::id GetMainThreadId();

} // namespace tesk::thread

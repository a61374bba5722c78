// The worker-thread base class, sleeping and the main-thread test.
#include "tesk/thread/TeskThread.h"

#include <chrono>
#include <system_error>

#include "tesk/core/Debug.h"
#include "tesk/thread/MsTimer.h"
#include "tesk/thread/SignalStack.h"

namespace tesk::thread {
namespace {

// Recorded by a static initialiser, which runs on the thread that starts the program.
const std::thread::id gMainThreadId = std::this_thread::get_id();

// The worker whose Run executes on this thread, if any.
thread_local const Thread* tCurrentWorker = nullptr;

} // namespace

Thread::~Thread()
{
    // A worker that never started ends quietly.
    int32_t expected = kCreated;
    mState.compare_exchange_strong(expected, kFinished, std::memory_order_acq_rel);
    if (mState.load(std::memory_order_acquire) != kFinished) {
        TESK_RTNEVER("destroying a running thread");
    }
    Join();
}

bool Thread::Start()
{
    int32_t expected = kCreated;
    if (!mState.compare_exchange_strong(expected, kStarted, std::memory_order_acq_rel))
        return false;
    std::lock_guard<std::mutex> guard(mJoinLock);
    // Held before the worker exists, so the frame that starts it is the last one before the
    // clock stands.
    if (mHoldsClock)
        MsTimer::HoldVirtualClock();
    try {
        mHandle = std::thread(&Thread::ThreadProc, this);
    } catch (const std::system_error& error) {
        if (mHoldsClock)
            MsTimer::ReleaseVirtualClock();
        // The state stays started, so this object can never be started again.
        TESK_RTNEVER("thread creation failed: " << error.what());
        return false;
    }
    mId.store(mHandle.get_id(), std::memory_order_release);
    return true;
}

void Thread::Join()
{
    // A worker waiting for itself would wait forever; it returns at once instead.
    if (tCurrentWorker == this)
        return;
    mAwaited.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> guard(mJoinLock);
    if (mHandle.joinable())
        mHandle.join();
}

bool Thread::CurrentIsAwaited()
{
    return tCurrentWorker != nullptr && tCurrentWorker->mAwaited.load(std::memory_order_acquire);
}

int Thread::ThreadProc(Thread* self)
{
    // The crash reporter's handlers run on it, so a stack overflow here is reported too.
    SignalStack signalStack;
    tCurrentWorker = self;
    self->mId.store(std::this_thread::get_id(), std::memory_order_release);
    // Read now: once the state reads finished the owner may destroy the object.
    const bool holdsClock = self->mHoldsClock;
    self->Run();
    self->mState.store(kFinished, std::memory_order_release);
    // Released only after the state reads finished, so the first frame after the clock moves
    // again finds the worker finished.
    if (holdsClock)
        MsTimer::ReleaseVirtualClock();
    return 0;
}

void Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool IsMainThread()
{
    return std::this_thread::get_id() == gMainThreadId;
}

std::thread::id GetMainThreadId()
{
    return gMainThreadId;
}

} // namespace tesk::thread

// The band worker threads of the software device.
#include "tesk/_platform/swdevice/BandWorkers.h"

#include "tesk/thread/SignalStack.h"

namespace tesk::gfx {

BandWorkers::BandWorkers(int count)
{
    for (int i = 0; i < count; ++i)
        mThreads.emplace_back([this, i] { Loop(i + 1); });
}

BandWorkers::~BandWorkers()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads)
        t.join();
}

void BandWorkers::Run(const std::function<void(int band)>& job)
{
    if (mThreads.empty()) {
        job(0);
        return;
    }
    {
        std::lock_guard lock(mMutex);
        mJob = &job;
        mPending = int(mThreads.size());
        ++mGeneration;
    }
    mWake.notify_all();
    job(0);
    std::unique_lock lock(mMutex);
    mDone.wait(lock, [this] { return mPending == 0; });
    mJob = nullptr;
}

void BandWorkers::Loop(int band)
{
    // The crash reporter's handlers run on it, so a stack overflow here is reported too.
    tesk::thread::SignalStack signalStack;
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [&] { return mStop || mGeneration != seen; });
            if (mStop)
                return;
            seen = mGeneration;
            job = mJob;
        }
        (*job)(band);
        std::lock_guard lock(mMutex);
        if (--mPending == 0)
            mDone.notify_one();
    }
}

} // namespace tesk::gfx

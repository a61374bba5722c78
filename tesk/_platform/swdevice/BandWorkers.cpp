// The band worker threads of the software device.
#include "tesk/_platform/swdevice/BandWorkers.h"

#include "tesk/thread/SignalStack.h"

#include <algorithm>

namespace tesk::gfx {

BandWorkers::BandWorkers(int count)
{
    for (int i = 0; i < count; ++i)
        mThreads.emplace_back([this] { Loop(); });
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

void BandWorkers::TakeBands(uint64_t round)
{
    // mJob belongs to the round; it is read only while a band of it is held, and the caller
    // does not return (nor start another round) before every band is finished.
    uint64_t next = mNext.load(std::memory_order_acquire);
    for (;;) {
        const int bands = int((next >> 16) & 0xFFFF), band = int(next & 0xFFFF);
        if (next >> 32 != (round & 0xFFFFFFFFu) || band >= bands)
            return;
        if (!mNext.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
            continue;
        (*mJob)(band);
        if (mFinished.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
            std::lock_guard lock(mMutex);
            mDone.notify_one();
        }
        next = mNext.load(std::memory_order_acquire);
    }
}

void BandWorkers::Run(int bands, const std::function<void(int band)>& job)
{
    if (mThreads.empty() || bands <= 1 || bands > 0xFFFF) {
        for (int band = 0; band < bands; ++band)
            job(band);
        return;
    }
    uint64_t round;
    {
        std::lock_guard lock(mMutex);
        round = ++mRound;
        mJob = &job;
        mFinished.store(0, std::memory_order_relaxed);
        mNext.store((round & 0xFFFFFFFFu) << 32 | uint64_t(bands) << 16, std::memory_order_release);
    }
    // One thread for each band besides the caller's first.
    const int helpers = std::min(bands - 1, int(mThreads.size()));
    for (int k = 0; k < helpers; ++k)
        mWake.notify_one();
    TakeBands(round);
    std::unique_lock lock(mMutex);
    mDone.wait(lock, [&] { return mFinished.load(std::memory_order_acquire) == bands; });
    mJob = nullptr;
}

void BandWorkers::Loop()
{
    // The crash reporter's handlers run on it, so a stack overflow here is reported too.
    tesk::thread::SignalStack signalStack;
    uint64_t seen = 0;
    for (;;) {
        uint64_t round;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [&] { return mStop || mRound != seen; });
            if (mStop)
                return;
            seen = round = mRound;
        }
        TakeBands(round);
    }
}

} // namespace tesk::gfx

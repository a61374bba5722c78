// The band worker threads of the software device.
#include "tesk/_platform/swdevice/BandWorkers.h"

#include "tesk/thread/SignalStack.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tesk::gfx {

namespace {

// Spins until done() holds or the time is up; whether it holds.
template <class Done>
bool SpinUntil(Done done, int microseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::microseconds(microseconds);
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (done())
                return true;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
        if (Clock::now() >= until)
            return false;
    }
}

} // namespace

BandWorkers::BandWorkers(int count)
{
    for (int i = 0; i < count; ++i)
        mThreads.emplace_back([this] { Loop(); });
}

BandWorkers::~BandWorkers()
{
    Finish();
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

uint64_t BandWorkers::Open(int bands, const std::function<void(int)>* job, int helpers)
{
    uint64_t round;
    int sleeping;
    {
        std::lock_guard lock(mMutex);
        round = mRound.load(std::memory_order_relaxed) + 1;
        mJob = job;
        mFinished.store(0, std::memory_order_relaxed);
        mNext.store((round & 0xFFFFFFFFu) << 32 | uint64_t(bands) << 16, std::memory_order_release);
        mRound.store(round, std::memory_order_release);
        sleeping = mSleeping;
    }
    // Threads still watching for the round take it without being woken.
    for (int k = std::min({helpers, int(mThreads.size()), sleeping}); k > 0; --k)
        mWake.notify_one();
    return round;
}

void BandWorkers::Close(int bands)
{
    // The threads' bands end about when the caller's own do: the caller waits for them awake,
    // and sleeps only when one is held up (its thread put off by other work on the machine).
    auto finished = [&] { return mFinished.load(std::memory_order_acquire) == bands; };
    const bool done = SpinUntil(finished, kWaitAwakeMicroseconds);
    std::unique_lock lock(mMutex);
    if (!done)
        mDone.wait(lock, finished);
    mJob = nullptr;
}

void BandWorkers::Run(int bands, const std::function<void(int band)>& job)
{
    Finish();
    if (mThreads.empty() || bands <= 1 || bands > 0xFFFF) {
        for (int band = 0; band < bands; ++band)
            job(band);
        return;
    }
    // One thread for each band besides the caller's first.
    const uint64_t round = Open(bands, &job, bands - 1);
    TakeBands(round);
    Close(bands);
}

void BandWorkers::Start(int bands, std::function<void(int band)> job)
{
    Finish();
    if (mThreads.empty() || bands > 0xFFFF) {
        for (int band = 0; band < bands; ++band)
            job(band);
        return;
    }
    if (bands <= 0)
        return;
    mStartedJob = std::move(job);
    mStartedBands = bands;
    mStartedRound = Open(bands, &mStartedJob, bands);
}

void BandWorkers::Finish()
{
    if (mStartedBands == 0)
        return;
    TakeBands(mStartedRound);
    Close(mStartedBands);
    mStartedBands = 0;
    mStartedJob = nullptr;
}

bool BandWorkers::Watch(uint64_t seen) const
{
    return SpinUntil([&] { return mRound.load(std::memory_order_acquire) != seen; }, kWatchMicroseconds);
}

void BandWorkers::Loop()
{
    // The crash reporter's handlers run on it, so a stack overflow here is reported too.
    tesk::thread::SignalStack signalStack;
    uint64_t seen = 0;
    for (;;) {
        if (!Watch(seen)) {
            std::unique_lock lock(mMutex);
            ++mSleeping;
            mWake.wait(lock, [&] { return mStop || mRound.load(std::memory_order_relaxed) != seen; });
            --mSleeping;
            if (mStop)
                return;
        }
        seen = mRound.load(std::memory_order_acquire);
        TakeBands(seen);
    }
}

} // namespace tesk::gfx

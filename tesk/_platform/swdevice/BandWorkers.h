// tesk::gfx::BandWorkers: a fixed set of threads that help run one job over horizontal bands of a target.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tesk::gfx {

class BandWorkers {
public:
    // count threads besides the caller; 0 runs every band on the caller.
    explicit BandWorkers(int count);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    // The most bands that run at once: the threads and the caller.
    int Bands() const { return int(mThreads.size()) + 1; }
    // Calls job(band) once for every band 0 .. bands-1 (at most 65535) and returns when all are done. The caller
    // takes bands too, one after another, and the threads take the others as they come: a
    // thread that is slow to wake leaves its bands to the caller instead of holding it up.
    void Run(int bands, const std::function<void(int band)>& job);
    // Starts job(band) for every band 0 .. bands-1 (at most 65535) on the threads and returns at
    // once, so that the caller can go on with other work (none that the job reads or writes)
    // while they draw. Finish, Run and the next Start wait for it first. Without threads the
    // caller runs every band before it returns.
    void Start(int bands, std::function<void(int band)> job);
    // Waits for the round Start began, taking the bands no thread has taken yet; at once when
    // there is none.
    void Finish();
    // Whether a round Start began may still be running.
    bool Started() const { return mStartedBands != 0; }

    // How long a thread keeps watching for the next round after one is over before it sleeps:
    // a frame is drawn in several flushes a fraction of a millisecond apart, and waking a
    // sleeping thread costs the caller a system call and the thread tens of microseconds.
    static constexpr int kWatchMicroseconds = 300;
    // How long the caller waits awake for the threads' bands before it sleeps.
    static constexpr int kWaitAwakeMicroseconds = 1000;

private:
    // Opens a round of `bands` running *job and wakes up to `helpers` sleeping threads for it;
    // the round.
    uint64_t Open(int bands, const std::function<void(int)>* job, int helpers);
    // Waits until every band of the open round is finished, then closes it.
    void Close(int bands);
    void Loop();
    // Watches for a round after `seen` for a while; whether one came.
    bool Watch(uint64_t seen) const;
    // Runs bands of the given round while any is left.
    void TakeBands(uint64_t round);

    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    // The round (high 32 bits), its band count (16 bits) and the next band to take in it (low
    // 16 bits), in one word: a thread that wakes after its round is over takes nothing from the
    // next one.
    std::atomic<uint64_t> mNext{0};
    std::atomic<int> mFinished{0};
    const std::function<void(int)>* mJob = nullptr;
    // The latest round (written under the mutex), seen by watching threads without it.
    std::atomic<uint64_t> mRound{0};
    // Threads asleep on mWake (under the mutex): only they need waking.
    int mSleeping = 0;
    bool mStop = false;
    // The job of a round Start began (owned here: the caller's goes out of scope), its round
    // and its bands (0: none).
    std::function<void(int)> mStartedJob;
    uint64_t mStartedRound = 0;
    int mStartedBands = 0;
};

} // namespace tesk::gfx

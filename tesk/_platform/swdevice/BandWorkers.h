// tesk::gfx::BandWorkers: a fixed set of threads that run one job over horizontal bands of a target.
#pragma once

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

    int Bands() const { return int(mThreads.size()) + 1; }
    // Calls job(band) for every band 0 .. Bands()-1, one band per thread, and returns when
    // all are done. The caller runs band 0.
    void Run(const std::function<void(int band)>& job);

private:
    void Loop(int band);

    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    const std::function<void(int)>* mJob = nullptr;
    uint64_t mGeneration = 0;
    int mPending = 0;
    bool mStop = false;
};

} // namespace tesk::gfx

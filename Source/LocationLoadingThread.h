// LocationLoadingThread: builds the in-game board of a location on a worker thread.
#pragma once

#include <atomic>
#include <functional>

#include "GAME/LocationLoadProgress.h"
#include "tesk/core/GCRefable.h"
#include "tesk/core/nstd_string.h"
#include "tesk/thread/TeskThread.h"

// Runs once. While it builds, every frame of the main thread lasts at least 20 ms, so the
// worker gets its share of the machine. The main thread reads the progress record each
// frame and touches what the builder made only once the thread state reads finished.
class LocationLoadingThread : public tesk::thread::Thread, public Ovek::GCRefable {
public:
    // What the worker runs: builds the location of that name, counting its steps in the
    // record and returning early once the record's stop flag is set.
    using Builder = std::function<void(const nstd::string& location, LocationLoadProgress& progress)>;

    LocationLoadingThread(const nstd::string& location, Builder builder);
    ~LocationLoadingThread() override;

    // Asks the builder to stop at its next check; also before the thread has begun, so a
    // stop requested early is not lost when the worker starts.
    void RequestStop();

    LocationLoadProgress& Progress() { return mProgress; }
    const nstd::string& LocationName() const { return mLocation; }

protected:
    void Run() override;

private:
    LocationLoadProgress mProgress;
    nstd::string mLocation;
    Builder mBuilder;
    std::atomic<bool> mStopRequested{false};
};

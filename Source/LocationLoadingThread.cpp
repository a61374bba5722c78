// The location-loading thread: the busy counter, the stop flag and the one build.
#include "LocationLoadingThread.h"

#include <utility>

#include "tesk/_fendle/FendleAppBase.h"

LocationLoadingThread::LocationLoadingThread(const nstd::string& location, Builder builder)
    // The name crosses to the worker as its own copy of the characters.
    : mLocation(location.c_str()), mBuilder(std::move(builder))
{
    // The location's board waits for it.
    HoldClockWhileRunning();
}

// The owners join the worker before the last reference goes.
LocationLoadingThread::~LocationLoadingThread() = default;

void LocationLoadingThread::RequestStop()
{
    mStopRequested = true;
    mProgress.stop = true;
}

void LocationLoadingThread::Run()
{
    ++Fendle::gBusyCount;
    mProgress.done = 0;
    mProgress.total = 0;
    mProgress.stop = false;
    // A stop asked for before this point would otherwise be overwritten just above.
    if (mStopRequested)
        mProgress.stop = true;
    if (mBuilder && !mProgress.ShouldStop())
        mBuilder(mLocation, mProgress);
    mProgress.stop = true;
    --Fendle::gBusyCount;
}

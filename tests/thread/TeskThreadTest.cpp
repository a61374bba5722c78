// Tests of the worker-thread base class and the main-thread test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tesk/core/Debug.h"
#include "tesk/thread/Semaphore.h"
#include "tesk/thread/TeskThread.h"

namespace {

using tesk::thread::Semaphore;
using tesk::thread::Thread;

// Owned by the test, so they outlive the worker: the worker signals that Run has begun,
// waits until the test opens the gate, and counts the runs that reached their end.
struct Gates {
    Semaphore entered{0, 1};
    Semaphore open{0, 1};
    std::atomic<int> finishedRuns{0};
};

class GatedWorker : public Thread {
public:
    explicit GatedWorker(Gates& gates) : mGates(gates) {}

    std::atomic<int> runs{0};
    std::atomic<bool> ranOnMainThread{true};
    std::thread::id idSeenInside;

protected:
    void Run() override
    {
        ++runs;
        ranOnMainThread = tesk::thread::IsMainThread();
        idSeenInside = GetId();
        Join();  // a worker waiting for itself must not hang
        mGates.entered.Post();
        mGates.open.Wait();
        ++mGates.finishedRuns;
    }

private:
    Gates& mGates;
};

// Run touches only static state after the gate: when its owner forgets to Join, the
// worker outlives the derived part of its object.
class ForgottenWorker : public Thread {
public:
    static inline Gates* gates = nullptr;

protected:
    void Run() override
    {
        gates->entered.Post();
        gates->open.Wait();
        ++gates->finishedRuns;
    }
};

// Counts reports and opens the gate of the worker being destroyed, then answers Ignore.
struct ReportSpy {
    static inline int reports = 0;
    static inline std::string lastText;
    static inline Semaphore* gateToOpen = nullptr;

    static int Hook(const char* text, const char*, unsigned)
    {
        ++reports;
        lastText = text;
        if (gateToOpen)
            gateToOpen->Post();
        return tesk::kIdIgnore;
    }
};

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReportSpy::reports = 0;
        ReportSpy::gateToOpen = nullptr;
        mPreviousHook = tesk::SetMessageBoxHook(&ReportSpy::Hook);
    }
    void TearDown() override { tesk::SetMessageBoxHook(mPreviousHook); }

    Gates mGates;

private:
    tesk::MessageBoxHook mPreviousHook = nullptr;
};

TEST_F(ThreadTest, StartsOnceRunsOffTheMainThreadAndFinishes)
{
    EXPECT_TRUE(tesk::thread::IsMainThread());
    GatedWorker worker(mGates);
    EXPECT_EQ(worker.GetState(), Thread::kCreated);
    EXPECT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    EXPECT_EQ(worker.GetState(), Thread::kStarted);
    EXPECT_NE(worker.GetId(), tesk::thread::GetMainThreadId());

    mGates.open.Post();
    worker.Join();
    worker.Join();
    EXPECT_EQ(worker.GetState(), Thread::kFinished);
    EXPECT_FALSE(worker.Start());
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(mGates.finishedRuns, 1);
    EXPECT_FALSE(worker.ranOnMainThread);
    EXPECT_EQ(worker.idSeenInside, worker.GetId());
    EXPECT_EQ(ReportSpy::reports, 0);
}

TEST_F(ThreadTest, NeverStartedWorkerJoinsAtOnceAndEndsQuietly)
{
    {
        GatedWorker worker(mGates);
        worker.Join();
        EXPECT_EQ(worker.GetState(), Thread::kCreated);
    }
    EXPECT_EQ(ReportSpy::reports, 0);
}

TEST_F(ThreadTest, DestroyingARunningWorkerReportsThenWaitsForIt)
{
    ForgottenWorker::gates = &mGates;
    {
        ForgottenWorker worker;
        ASSERT_TRUE(worker.Start());
        mGates.entered.Wait();
        // The worker waits at the gate; only the report opens it.
        ReportSpy::gateToOpen = &mGates.open;
    }
    EXPECT_EQ(mGates.finishedRuns, 1);
    EXPECT_EQ(ReportSpy::reports, 1);
    EXPECT_NE(ReportSpy::lastText.find("RTNEVER"), std::string::npos);
}

} // namespace

// Tests of the many-writer, one-reader queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tesk/thread/MTSingleReaderQueue.h"

namespace {

// Exercises the queue with jobs carrying an int, so the order and number of pops can be read from
// the values. Jobs link in through their Item base and stay owned by the tests. One test follows
// batch order on a single thread; the other has several writers push while the test thread alone
// pops.
struct Job : tesk::collections::MTSingleReaderQueue<Job>::Item {
    explicit Job(int v = 0) : value(v) {}
    int value;
};

using JobQueue = tesk::collections::MTSingleReaderQueue<Job>;

std::vector<int> PopValues(JobQueue& queue, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        Job* job = queue.Pop();
        // -1 marks a pop from an empty queue; the tests use no negative job values.
        values.push_back(job ? job->value : -1);
    }
    return values;
}

TEST(MTSingleReaderQueueTest, ReadsEachBatchNewestFirst)
{
    JobQueue queue;
    Job x(1), y(2), z(3), w(4);
    EXPECT_EQ(queue.Pop(), nullptr);

    queue.Push(&x);
    queue.Push(&y);
    queue.Push(&z);
    EXPECT_EQ(PopValues(queue, 1), (std::vector<int>{3}));
    EXPECT_EQ(z.mNext, nullptr);
    // W arrives after the batch was taken, so the rest of that batch comes first.
    queue.Push(&w);
    EXPECT_EQ(PopValues(queue, 4), (std::vector<int>{2, 1, 4, -1}));
}

TEST(MTSingleReaderQueueTest, ConcurrentWritersLoseAndRepeatNothing)
{
    constexpr int kWriters = 4;
    constexpr int kPerWriter = 5000;
    // Sized once and never grown, because the queue holds pointers to the elements.
    std::vector<Job> jobs(kWriters * kPerWriter);
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].value = static_cast<int>(i);

    JobQueue queue;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is copied since the loop changes it while the thread runs.
        writers.emplace_back([&, w] {
            for (int i = 0; i < kPerWriter; ++i)
                queue.Push(&jobs[w * kPerWriter + i]);
        });
    }
    // The reader drains while the writers are still pushing.
    std::vector<int> seen(jobs.size(), 0);
    size_t read = 0;
    while (read < jobs.size()) {
        if (Job* job = queue.Pop()) {
            ++seen[job->value];
            ++read;
        }
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(queue.Pop(), nullptr);
    // A job popped twice would show as 2 and leave another at 0.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(jobs.size()));
}

} // namespace

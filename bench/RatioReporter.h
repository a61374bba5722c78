// A console reporter that also prints, at the end, each workload's time beside its yardstick's
// (the median when runs are repeated) and their ratio: at most 1.0 means as fast or faster.
// Times are CPU time, or wall time for benchmarks registered with UseRealTime (their names end
// in "/real_time").
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The benchmark names (function/arguments, and "/real_time" for wall time) of one pair.
    void Pair(std::string label, std::string ours, std::string yardstick)
    {
        mPairs.push_back({std::move(label), std::move(ours), std::move(yardstick), mSection});
    }

    // A workload beside a fixed time (a frame's budget, in seconds) instead of a yardstick's run.
    void Budget(std::string label, std::string ours, double seconds)
    {
        const std::string name = "budget:" + label;
        mTimes[name] = seconds;
        mPairs.push_back({std::move(label), std::move(ours), name, mSection});
    }

    // The pairs that follow go in a table of their own, headed by the two names.
    void Section(std::string ours, std::string yardstick)
    {
        mSections.push_back({std::move(ours), std::move(yardstick)});
        mSection = mSections.size() - 1;
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            const bool wall = run.run_name.time_type == "real_time";
            if (wall)
                name += "/real_time";
            // A median replaces the single runs' figure.
            if (aggregate || !mMedian.count(name))
                mTimes[name] = (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) * Scale(run.time_unit);
            if (aggregate)
                mMedian[name] = true;
        }
    }

    void Table(const char* yardstickName)
    {
        mSections[0].yardstick = yardstickName;
        for (size_t section = 0; section < mSections.size(); ++section) {
            std::printf("\n%-20s %12s %12s %8s\n", "workload", mSections[section].ours.c_str(),
                        mSections[section].yardstick.c_str(), "ratio");
            for (const auto& [label, ours, yardstick, in] : mPairs) {
                auto o = mTimes.find(ours), y = mTimes.find(yardstick);
                if (in != section || o == mTimes.end() || y == mTimes.end())
                    continue;
                std::printf("%-20s %9.3f ms %9.3f ms %8.2f\n", label.c_str(), o->second * 1e3, y->second * 1e3,
                            o->second / y->second);
            }
        }
    }

private:
    struct PairNames
    {
        std::string label, ours, yardstick;
        size_t section;
    };
    struct SectionNames
    {
        std::string ours, yardstick;
    };

    static double Scale(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1.0;
        }
    }

    std::vector<PairNames> mPairs;
    std::map<std::string, double> mTimes;  // seconds of CPU time per iteration
    std::map<std::string, bool> mMedian;
    std::vector<SectionNames> mSections{{"ours", ""}};
    size_t mSection = 0;
};

// Runs the benchmarks with the reporter and prints the table.
inline int RunWithRatios(int argc, char** argv, RatioReporter& reporter, const char* yardstickName)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Table(yardstickName);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

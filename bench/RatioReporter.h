// A console reporter that also prints, at the end, each workload's time beside its yardstick's
// (the median when runs are repeated) and their ratio: at most 1.0 means as fast or faster.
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
    // The benchmark names (function/arguments, as printed without "/real_time") of one pair.
    void Pair(std::string label, std::string ours, std::string yardstick)
    {
        mPairs.push_back({std::move(label), std::move(ours), std::move(yardstick)});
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
            // A median replaces the single runs' figure.
            if (aggregate || !mMedian.count(name))
                mTimes[name] = run.GetAdjustedCPUTime() * Scale(run.time_unit);
            if (aggregate)
                mMedian[name] = true;
        }
    }

    void Table(const char* yardstickName) const
    {
        std::printf("\n%-20s %12s %12s %8s\n", "workload", "ours", yardstickName, "ratio");
        for (const auto& [label, ours, yardstick] : mPairs) {
            auto o = mTimes.find(ours), y = mTimes.find(yardstick);
            if (o == mTimes.end() || y == mTimes.end())
                continue;
            std::printf("%-20s %9.3f ms %9.3f ms %8.2f\n", label.c_str(), o->second * 1e3, y->second * 1e3,
                        o->second / y->second);
        }
    }

private:
    struct PairNames
    {
        std::string label, ours, yardstick;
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

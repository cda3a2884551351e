// A benchmark program's main that prints how one run compares with the floor run beside it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace bench {

// The console output, and the time per iteration of each run by name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks the command line selects; when both `ours` and `floor` ran, prints
// `format` with their times and their ratio (three doubles, in that order).
inline int RunPrintingRatio(int argc, char** argv, const char* ours, const char* floor, const char* format) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto a = reporter.times.find(ours), b = reporter.times.find(floor);
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        std::printf(format, a->second, b->second, a->second / b->second);
    return 0;
}

}  // namespace bench

// For benchmarks that take turns with their anchor within each iteration: the
// medians of both sides' timings and their ratio as counters.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>

// The median of a benchmark's own timings (0 for none).
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Counters ownName and anchorName (the medians) and "ratio" (own over anchor).
// A benchmark on several threads passes kAvgThreads to report their mean.
inline void SetTurnCounters(benchmark::State& state, const char* ownName, const std::vector<double>& own, const char* anchorName,
                            const std::vector<double>& anchor, benchmark::Counter::Flags flags = benchmark::Counter::kDefaults)
{
    const double ownMedian = Median(own);
    const double anchorMedian = Median(anchor);
    state.counters[ownName] = benchmark::Counter(ownMedian, flags);
    state.counters[anchorName] = benchmark::Counter(anchorMedian, flags);
    state.counters["ratio"] = benchmark::Counter(anchorMedian > 0.0 ? ownMedian / anchorMedian : 0.0, flags);
}

// The machine's load (counter "load1") and llvmpipe's thread setting (the label) beside the figures.
inline void LabelLoad(benchmark::State& state)
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads != nullptr ? threads : "unset"));
}

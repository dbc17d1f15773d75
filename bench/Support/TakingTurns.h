// For benchmarks that take turns with their anchor within each iteration: the
// medians of both sides' timings and their ratio as counters.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// llvmpipe's thread setting as the benchmarks print it.
inline std::string ThreadsSetting()
{
    const char* threads = std::getenv("LP_NUM_THREADS");
    return threads != nullptr ? threads : "unset";
}

// The machine's one-minute load and LP_NUM_THREADS, for a benchmark's label.
inline std::string LoadAndThreadsLabel()
{
    double load[1] = {0.0};
    const int got = getloadavg(load, 1);
    char label[96];
    std::snprintf(label, sizeof(label), "load %.1f, LP_NUM_THREADS=%s", got == 1 ? load[0] : -1.0, ThreadsSetting().c_str());
    return label;
}

// Microseconds from start to now on the steady clock.
inline double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// The machine's load (counter "load1") and llvmpipe's thread setting (the label) beside the figures.
inline void LabelLoad(benchmark::State& state)
{
    double load[1] = {0.0};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
    state.SetLabel("LP_NUM_THREADS=" + ThreadsSetting());
}

// Runs own and anchor once each per iteration, in alternating order; the
// iteration's time is both, the counters their medians (in microseconds) and
// ratio, the label the conditions they ran in. Before is run untimed ahead of
// every turn.
template<class Before, class Own, class Anchor>
void TakeTurns(benchmark::State& state, Before before, const char* ownName, Own own, const char* anchorName, Anchor anchor,
               const std::string& label = LoadAndThreadsLabel())
{
    std::vector<double> ownTimes, anchorTimes;
    bool ownFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const bool runOwn = (turn == 0) == ownFirst;
            before();
            const auto start = std::chrono::steady_clock::now();
            if (runOwn)
                own();
            else
                anchor();
            (runOwn ? ownTimes : anchorTimes).push_back(MicrosecondsSince(start));
        }
        ownFirst = !ownFirst;
    }
    SetTurnCounters(state, ownName, ownTimes, anchorName, anchorTimes);
    state.SetLabel(label);
}

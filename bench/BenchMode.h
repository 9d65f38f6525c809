// What every benchmark shares: the short mode for a developer's loop (`./bench.sh --quick` sets
// SORVANE_BENCH_QUICK=1), and the one line each goal is reported on.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvane::bench {

inline bool quick() {
    const char* value = std::getenv("SORVANE_BENCH_QUICK");
    return value && *value && std::strcmp(value, "0") != 0;
}

// `full` in a full run, `short` in the short one: times, repetitions, sizes.
template <typename T> T scaled(T full, T brief) {
    return quick() ? brief : full;
}

// One line a goal: what was measured, the ratio, the goal, and whether it holds. `atMost` is
// true for a goal that the ratio must not exceed, false for one it must reach.
inline void reportGoal(const char* what, double ratio, double goal, bool atMost,
                       const char* detail = "") {
    const bool holds = atMost ? ratio <= goal : ratio >= goal;
    std::printf("%s: %.2f (goal %s %.2f: %s)%s%s\n", what, ratio, atMost ? "<=" : ">=", goal,
                holds ? "holds" : "MISSED", *detail ? "; " : "", detail);
    std::fflush(stdout);
}

// The middle of `values`, or the mean of the middle two; 0 for none.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A console reporter of our own prints in plain text: Google Benchmark's own flag for colour
// reaches only the reporter it makes, and a log of a run should read as its lines.
class PlainConsoleReporter : public benchmark::ConsoleReporter {
public:
    PlainConsoleReporter() : ConsoleReporter(OO_Tabular) {}
};

} // namespace sorvane::bench

// Small helpers shared by the benchmark programs: a steady timer and the
// "name value unit" output line that bench/run collects.
#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>

namespace qv::bench {

inline double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline void Report(std::string_view name, double value, std::string_view unit) {
    std::printf("%.*s %.4g %.*s\n", static_cast<int>(name.size()), name.data(), value,
                static_cast<int>(unit.size()), unit.data());
    std::fflush(stdout);
}

// The fastest of `runs` timings of `f` (each the mean of `repeats` calls), in
// milliseconds, after a warm-up: the run least disturbed by other work on the
// machine.
template <class F>
double BestMs(int runs, int repeats, F&& f) {
    for (int i = 0; i < repeats; ++i) f();
    double best = 0;
    for (int r = 0; r < runs; ++r) {
        const double start = NowMs();
        for (int i = 0; i < repeats; ++i) f();
        const double ms = (NowMs() - start) / repeats;
        if (r == 0 || ms < best) best = ms;
    }
    return best;
}

// Keeps the optimiser from dropping a computed value.
template <typename T>
inline void DoNotOptimize(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace qv::bench

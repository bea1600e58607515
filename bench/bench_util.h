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

// Keeps the optimiser from dropping a computed value.
template <typename T>
inline void DoNotOptimize(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace qv::bench

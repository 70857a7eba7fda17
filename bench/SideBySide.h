#pragma once
// Two frames of one benchmark program timed side by side.

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

// Both frames in turn, each timed on its own: on a shared machine the two see the same load, so the ratio of
// their times (the counter "ratio", the first's over the second's) is steadier than that of two separate
// runs. The counters named firstMs and secondMs hold each frame's milliseconds.
template <typename First, typename Second>
void SideBySide(benchmark::State& state, First first, Second second, const char* firstMs, const char* secondMs) {
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTime{}, secondTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        first();
        const auto t1 = Clock::now();
        second();
        firstTime += t1 - t0;
        secondTime += Clock::now() - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[firstMs] = std::chrono::duration<double, std::milli>(firstTime).count() / n;
    state.counters[secondMs] = std::chrono::duration<double, std::milli>(secondTime).count() / n;
    state.counters["ratio"] =
        secondTime.count() > 0 ? static_cast<double>(firstTime.count()) / static_cast<double>(secondTime.count()) : 0;
}

}  // namespace bench

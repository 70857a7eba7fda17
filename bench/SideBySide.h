#pragma once
// Frames of a benchmark program's scene, alone and two side by side. The program makes its scene once
// (GetScene); the scene's field ready says whether it could.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

namespace bench {

// One frame an iteration.
template <typename Scene, Scene& (*GetScene)(), void (*Frame)(Scene&)>
void Frames(benchmark::State& state) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return;
    }
    for (auto _ : state) Frame(s);
}

// Both frames in turn, each timed on its own: on a shared machine the two see the same load, so the ratio of
// their times (the counter "ratio", the first's over the second's) is steadier than that of two separate
// runs. The counters named firstMs and secondMs hold each frame's milliseconds.
template <typename Scene, Scene& (*GetScene)(), void (*First)(Scene&), void (*Second)(Scene&)>
void SideBySide(benchmark::State& state, const char* firstMs, const char* secondMs) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTime{}, secondTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        First(s);
        const auto t1 = Clock::now();
        Second(s);
        firstTime += t1 - t0;
        secondTime += Clock::now() - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[firstMs] = std::chrono::duration<double, std::milli>(firstTime).count() / n;
    state.counters[secondMs] = std::chrono::duration<double, std::milli>(secondTime).count() / n;
    state.counters["ratio"] =
        secondTime.count() > 0 ? static_cast<double>(firstTime.count()) / static_cast<double>(secondTime.count()) : 0;
}

// As SideBySide, timing the calling thread's processor time instead of the clock's: for work done on one
// thread, a figure that other programs' load on a shared machine does not stretch.
template <typename Scene, Scene& (*GetScene)(), void (*First)(Scene&), void (*Second)(Scene&)>
void SideBySideThreadCpu(benchmark::State& state, const char* firstMs, const char* secondMs) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return;
    }
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    double firstTime = 0, secondTime = 0;
    for (auto _ : state) {
        const double t0 = now();
        First(s);
        const double t1 = now();
        Second(s);
        firstTime += t1 - t0;
        secondTime += now() - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[firstMs] = firstTime / n;
    state.counters[secondMs] = secondTime / n;
    state.counters["ratio"] = secondTime > 0 ? firstTime / secondTime : 0;
}

}  // namespace bench

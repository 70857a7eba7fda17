#pragma once
// Frames of a benchmark program's scene, alone and two side by side. The program makes its scene once
// (GetScene); the scene's field ready says whether it could.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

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
// thread, a figure that other programs' load on a shared machine does not stretch. Reading that clock is a
// system call (about a microsecond on some machines): read around every frame, a side of a few microseconds
// would carry a good share of the read's own cost, drawing the ratio toward 1. So each sample runs a batch of
// frames of one side, then of the other, the batch long enough that the reads are under a hundredth of the
// shorter side's time (the counter "batch"). Answers the frames each side ran.
template <typename Scene, Scene& (*GetScene)(), void (*First)(Scene&), void (*Second)(Scene&)>
int64_t SideBySideThreadCpu(benchmark::State& state, const char* firstMs, const char* secondMs) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return 0;
    }
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    double readCost = 1e30;
    for (int i = 0; i < 8; ++i) {
        const double a = now();
        readCost = std::min(readCost, now() - a);
    }
    const double a = now();
    First(s);
    const double b = now();
    Second(s);
    const double shorter = std::min(b - a, now() - b) - readCost;
    int batch = 1;
    while (batch < 1024 && batch * shorter < 100 * readCost) batch *= 2;
    double firstTime = 0, secondTime = 0;
    for (auto _ : state) {
        const double t0 = now();
        for (int i = 0; i < batch; ++i) First(s);
        const double t1 = now();
        for (int i = 0; i < batch; ++i) Second(s);
        firstTime += t1 - t0;
        secondTime += now() - t1;
    }
    const int64_t frames = static_cast<int64_t>(state.iterations()) * batch;
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters[firstMs] = firstTime / n;
    state.counters[secondMs] = secondTime / n;
    state.counters["ratio"] = secondTime > 0 ? firstTime / secondTime : 0;
    state.counters["batch"] = batch;
    return frames;
}

}  // namespace bench

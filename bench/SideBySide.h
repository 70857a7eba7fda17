#pragma once
// Frames of a benchmark program's scene, alone and side by side. The program makes its scene once
// (GetScene); the scene's field ready says whether it could.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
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

// The clock's time, in milliseconds.
inline double ClockMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time of the whole program, every thread of it (a rasterizer draws on threads of its own),
// in milliseconds.
inline double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Both frames in turn, each timed on its own: on a shared machine the two see the same load, so the ratio of
// their times (the counter "ratio", the first's over the second's) is steadier than that of two separate
// runs. The counters named firstMs and secondMs hold each frame's milliseconds. NowMs reads the time: the
// clock's, or the program's processor time, which leaves out a loaded machine's waits for the rasterizer's
// threads to get a core.
template <typename Scene, Scene& (*GetScene)(), void (*First)(Scene&), void (*Second)(Scene&),
          double (*NowMs)() = ClockMs>
void SideBySide(benchmark::State& state, const char* firstMs, const char* secondMs) {
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return;
    }
    double first = 0, second = 0;
    for (auto _ : state) {
        const double t0 = NowMs();
        First(s);
        const double t1 = NowMs();
        Second(s);
        first += t1 - t0;
        second += NowMs() - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[firstMs] = first / n;
    state.counters[secondMs] = second / n;
    state.counters["ratio"] = second > 0 ? first / second : 0;
}

// The processor time the calling thread has spent, in milliseconds.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Frames of several sides in turn, timed by the calling thread's processor time instead of the clock's: for
// work done on one thread, a figure that other programs' load on a shared machine does not stretch. Reading
// that clock is a system call (about a microsecond on some machines): read around every frame, a side of a
// few microseconds would carry a good share of the read's own cost, drawing the sides' times together. So
// each sample runs a batch of frames of each side in turn, the batch long enough that the reads are under a
// hundredth of the shortest side's time (the counter "batch"). Fills each side's milliseconds a frame and
// answers the frames each side ran (none when the scene could not be made).
template <typename Scene, Scene& (*GetScene)(), void (*... Sides)(Scene&)>
int64_t ThreadCpuSides(benchmark::State& state, std::array<double, sizeof...(Sides)>& msPerFrame) {
    msPerFrame.fill(0);
    Scene& s = GetScene();
    if (!s.ready) {
        state.SkipWithError("the scene could not be made (no render device, or its data missing)");
        return 0;
    }
    double readCost = 1e30;
    for (int i = 0; i < 8; ++i) {
        const double a = ThreadCpuMs();
        readCost = std::min(readCost, ThreadCpuMs() - a);
    }
    double shortest = 1e30;
    (
        [&] {
            const double a = ThreadCpuMs();
            Sides(s);
            shortest = std::min(shortest, ThreadCpuMs() - a - readCost);
        }(),
        ...);
    int batch = 1;
    while (batch < 1024 && batch * shortest < 100 * readCost) batch *= 2;
    std::array<double, sizeof...(Sides)> spent{};
    for (auto _ : state) {
        size_t side = 0;
        (
            [&] {
                const double a = ThreadCpuMs();
                for (int i = 0; i < batch; ++i) Sides(s);
                spent[side++] += ThreadCpuMs() - a;
            }(),
            ...);
    }
    const int64_t frames = static_cast<int64_t>(state.iterations()) * batch;
    const double n = static_cast<double>(std::max<int64_t>(frames, 1));
    for (size_t i = 0; i < spent.size(); ++i) msPerFrame[i] = spent[i] / n;
    state.counters["batch"] = batch;
    return frames;
}

// Two sides by the thread's processor time (ThreadCpuSides): the counters named firstMs and secondMs hold
// each side's milliseconds a frame, and "ratio" the first's over the second's. Answers the frames each side
// ran.
template <typename Scene, Scene& (*GetScene)(), void (*First)(Scene&), void (*Second)(Scene&)>
int64_t SideBySideThreadCpu(benchmark::State& state, const char* firstMs, const char* secondMs) {
    std::array<double, 2> ms{};
    const int64_t frames = ThreadCpuSides<Scene, GetScene, First, Second>(state, ms);
    if (frames == 0) return 0;
    state.counters[firstMs] = ms[0];
    state.counters[secondMs] = ms[1];
    state.counters["ratio"] = ms[1] > 0 ? ms[0] / ms[1] : 0;
    return frames;
}

}  // namespace bench

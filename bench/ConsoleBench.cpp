// Printing to the console's fixed line ring, side by side with a ring of separately allocated strings
// holding the same number of lines: the fixed pool copies each line once and never allocates.

#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <string_view>

#include "foundation/Console.h"

namespace {

constexpr int kLines = 2048;
constexpr int kPool = 16384;

const char* const kTexts[] = {
    "Saved screenshot to scr_00001.tga",
    "error: attempt to call global `Foo' (a nil value)\nstack traceback:\n   1:  function `Update' at line 12",
    "x",
    "a somewhat longer notice that a subsystem printed while the game was loading its location files",
};

void BM_ConsolePrint(benchmark::State& state) {
    Console con;
    con.Init(kLines, kPool);
    size_t i = 0;
    for (auto _ : state) {
        con.Print(kTexts[i++ % 4]);
        benchmark::DoNotOptimize(con.NumLines());
    }
}
BENCHMARK(BM_ConsolePrint);

void BM_StringDequePrint(benchmark::State& state) {
    std::deque<std::string> lines;
    size_t i = 0;
    for (auto _ : state) {
        std::string_view text = kTexts[i++ % 4];
        for (size_t start = 0;;) {
            size_t end = text.find('\n', start);
            if (lines.size() == kLines) lines.pop_front();
            lines.emplace_back(
                text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_StringDequePrint);

}  // namespace

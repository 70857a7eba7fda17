// Filling the localised-text table from a strings file of N lines (keys in shuffled order, a tenth of them
// again later in other letters), side by side with adding the same pairs one by one into the sorted table,
// which moves the table's tail for every pair.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/Local.h"

namespace {

std::vector<LocalPair> Pairs(int count) {
    std::vector<LocalPair> pairs;
    for (int i = 0; i < count; ++i) {
        const int n = static_cast<int>((i * 7919LL) % count);
        pairs.push_back({(i % 10 == 9 ? "TEXT." : "text.") + std::to_string(n % (count - count / 10)),
                         "line " + std::to_string(i)});
    }
    return pairs;
}

void ReadFile(benchmark::State& state) {
    std::string text;
    for (const LocalPair& pair : Pairs(static_cast<int>(state.range(0))))
        text += pair.key + " = \"" + pair.text + "\"\n";
    for (auto _ : state) {
        Local table;
        FileStream stream;
        stream.OpenMemory(text.data(), static_cast<int>(text.size()));
        table.Read(stream, "strings.txt");
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(ReadFile)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void AddOneByOne(benchmark::State& state) {
    const std::vector<LocalPair> pairs = Pairs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Local table;
        for (const LocalPair& pair : pairs) table.Add(pair.key.c_str(), pair.text.c_str());
        benchmark::DoNotOptimize(table.Count());
    }
}
BENCHMARK(AddOneByOne)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

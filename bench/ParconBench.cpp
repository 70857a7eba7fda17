// Parcon on a large generated file of object definitions (nested named lists, numbers, quoted strings,
// comments), side by side with the cost floor of reading the same text line by line through the stream.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/FileStream.h"
#include "foundation/Parcon.h"

namespace {

// Times four workloads over text held in memory, so no file is read from disk. Files() generates
// the large text on its first call and keeps it in a static map that ReadLines, Parse and
// ParseAndRead share; ParseSmallFile has a short text of its own. The large text is fetched before
// each timed loop, which keeps its generation out of the result. Each iteration makes a new stream
// or parser, so each pass starts at the beginning of the text.
const std::map<std::string, std::string>& Files() {
    static const std::map<std::string, std::string> files = [] {
        std::string text;
        // The loop stops at the first object that takes the text to 16 MiB or beyond, an overshoot
        // of a few hundred bytes at most, so reserving 17 MiB avoids reallocation on the way.
        text.reserve(17u << 20);
        unsigned seed = 12345;
        // The fixed seed, with unsigned arithmetic that wraps, gives the same numbers on each run,
        // so runs of one build parse the same text.
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int object = 0; text.size() < (16u << 20); ++object) {
            text += "# object " + std::to_string(object) + "\n";
            text += "(object \"obj_" + std::to_string(object) + "\"\n";
            text += "  (model \"data\\\\models\\\\crate_" + std::to_string(next() % 50) + ".mdl\")\n";
            text += "  (pos " + std::to_string(next() % 10000) + ".25 " + std::to_string(next() % 100) + ".5 -" +
                    std::to_string(next() % 10000) + ".125)\n";
            text += "  (angle " + std::to_string(next() % 360) + ") (scale 1.0 1.0 1.0)\n";
            text += "  (flags [" + std::to_string(next() % 16) + " " + std::to_string(next() % 16) + " 3 4])\n";
            // In the text the hint reads "A wooden crate \"heavy\"", which gives the parser
            // escaped quotes to handle besides the doubled backslashes of the model path.
            text += "  (onClick \"OnCrateClick\") (hint \"A wooden crate \\\"heavy\\\"\")\n";
            text += "  (items (item 1 \"medkit\") (item " + std::to_string(next() % 9) + " \"ammo\"))\n)\n";
        }
        return std::map<std::string, std::string>{{"big.txt", std::move(text)}};
    }();
    return files;
}

void ReadLines(benchmark::State& state) {
    const std::string& text = Files().at("big.txt");
    std::vector<char> line(Parcon::kLineBufferSize);
    for (auto _ : state) {
        FileStream stream;
        stream.OpenMemory(text.data(), static_cast<int>(text.size()));
        size_t lines = 0;
        while (stream.ReadLine(line.data(), Parcon::kLineLimit)) ++lines;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(ReadLines)->Unit(benchmark::kMillisecond);

void Parse(benchmark::State& state) {
    const auto& files = Files();
    for (auto _ : state) {
        Parcon parcon(MemoryFileOpener(&files));
        benchmark::DoNotOptimize(parcon.Parse("big.txt", true));
        benchmark::DoNotOptimize(parcon.root->Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(files.at("big.txt").size()));
}
BENCHMARK(Parse)->Unit(benchmark::kMillisecond);

// The common case: one small definition file per Parcon, so the parser's set-up counts.
void ParseSmallFile(benchmark::State& state) {
    static const std::map<std::string, std::string> files{
        {"small.txt",
         "(object \"crate\")\n(model \"data\\\\models\\\\crate.mdl\")\n(pos 10.25 0.5 -3.125) (angle 90)\n"
         "(flags [1 2 3 4]) # placement\n(onClick \"OnCrateClick\") (hint \"A wooden crate\")\n"}};
    for (auto _ : state) {
        Parcon parcon(MemoryFileOpener(&files));
        benchmark::DoNotOptimize(parcon.Parse("small.txt", true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(files.at("small.txt").size()));
}
BENCHMARK(ParseSmallFile);

// Parsing and then reading every value the way loaders do.
void ParseAndRead(benchmark::State& state) {
    const auto& files = Files();
    for (auto _ : state) {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse("big.txt", true);
        double sum = 0;
        // A depth-first walk on an explicit stack. The pointers lead into the tree reached through
        // parcon.root, so parcon must outlive the walk.
        std::vector<const ParconList*> pending{parcon.root};
        while (!pending.empty()) {
            const ParconList* list = pending.back();
            pending.pop_back();
            ParconCursor cursor(list);
            // The loop runs while an entry follows cursor.index. Each turn has to move the cursor
            // on or the loop would not end: NextFloat takes a value, Next steps onto anything
            // else, and a nested list is kept for later.
            while (list->Count() > cursor.index + 1) {
                if (cursor.HasNextValue()) {
                    sum += cursor.NextFloat(true, 0.0f);
                } else if (cursor.Next() && cursor.IsList()) {
                    pending.push_back(cursor.GetList());
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(files.at("big.txt").size()));
}
BENCHMARK(ParseAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

// Random items from a tree of 200 templates (10 kinds of 20) beside a plain weighted pick over the same
// templates in one flat table, 10000 of each per iteration. The tree's side is Generate as the game calls it
// for a drop, up to the factory: the templates name no file here, so each call disperses the level, picks
// through the tree with its filters and rolls the template, and the flat side only picks. A second pair
// adds the item: Generate making each item from its definition file beside the same flat pick.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SideBySide.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "items/Items.h"

namespace {

constexpr int kCalls = 10000;
constexpr const char* kKinds[] = {"WEAPON_HIT_MACE", "WEAPON_HIT_AXE1",   "WEAPON_ENERGY_PISTOL", "ARMOUR_HELMET",
                                  "ARMOUR_SHIELD",   "HITECH_SHIELD",     "BIOCHIP_LIFE",         "MEDKIT",
                                  "BATTERY",         "WEAPON_THROW_SLING"};

std::string TreeText(bool withFiles) {
    std::string text = "(mainDispFactor 1)\n(mainDispRange 0.1)\n(mainDispRangeLimMin 0)\n(mainDispRangeLimMax 1)\n";
    for (const char* kind : kKinds) {
        text += std::string("(parent ") + kind + " (probability 1) (dispFactor 1.5) (specialProbability 0.3)\n";
        for (int t = 0; t < 20; ++t) {
            text += " (child T" + std::to_string(t) + " (probability " + std::to_string(1 + t % 5) + ") (occur " +
                    std::to_string(t / 40.0) + " " + std::to_string(0.5 + t / 40.0) +
                    ") (limit 0.2 1) (price 10 100) (durablity 10 40) (require STRENGTH 10 20)"
                    " (special LIFE 5 10) (special ARMOUR 1 3 2) (property DAMAGE 10 20)";
            if (withFiles) text += " (file \"data\\items\\kit.item\")";
            text += ")\n";
        }
        text += ")\n";
    }
    return text;
}

struct GeneratorScene {
    bool ready = true;
    std::map<std::string, std::string> files;
    ItemGenerator tree;
    ItemGenerator filedTree;
    std::vector<float> flatWeights;  // the same 200 templates' weights
    std::filesystem::path folder;

    GeneratorScene() {
        files["gen"] = TreeText(false);
        files["filed"] = TreeText(true);
        tree.LoadDefinitions("gen", MemoryFileOpener(&files));
        filedTree.LoadDefinitions("filed", MemoryFileOpener(&files));
        for (int k = 0; k < 10; ++k)
            for (int t = 0; t < 20; ++t) flatWeights.push_back(static_cast<float>(1 + t % 5));
        SeedRand(7);
        RegisterItemClasses();
        // The item file the filed templates make, in a folder of its own made the working folder.
        folder = std::filesystem::temp_directory_path() / "velt-item-bench";
        std::filesystem::create_directories(folder / "data" / "items");
        std::ofstream(folder / "data" / "items" / "kit.item") << "(itemType MEDKIT)\n(value 10 20)\n";
        std::filesystem::current_path(folder);
    }
    ~GeneratorScene() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

GeneratorScene& Scene() {
    static GeneratorScene scene;
    return scene;
}

void TreeGenerate(GeneratorScene& s) {
    for (int i = 0; i < kCalls; ++i)
        benchmark::DoNotOptimize(
            s.tree.Generate(static_cast<float>(i % 100) / 100.0f, nullptr, 1.0f, 0, nullptr, 2.5f, 1.0f));
}

void TreeGenerateItems(GeneratorScene& s) {
    for (int i = 0; i < kCalls; ++i)
        delete s.filedTree.Generate(static_cast<float>(i % 100) / 100.0f, nullptr, 1.0f, 0, nullptr, 2.5f, 1.0f);
}

void FlatPick(GeneratorScene& s) {
    float sum = 0;
    for (float w : s.flatWeights) sum += w;
    for (int i = 0; i < kCalls; ++i) {
        const float r = RandomFloat(0, sum);
        float running = 0;
        size_t chosen = 0;
        for (; chosen + 1 < s.flatWeights.size(); ++chosen) {
            running += s.flatWeights[chosen];
            if (running >= r) break;
        }
        benchmark::DoNotOptimize(chosen);
    }
}

void GenerateBesideFlatPick(benchmark::State& state) {
    bench::SideBySide<GeneratorScene, Scene, TreeGenerate, FlatPick>(state, "treeMs", "flatMs");
}
BENCHMARK(GenerateBesideFlatPick);

void GenerateItemsBesideFlatPick(benchmark::State& state) {
    bench::SideBySide<GeneratorScene, Scene, TreeGenerateItems, FlatPick>(state, "treeMs", "flatMs");
}
BENCHMARK(GenerateItemsBesideFlatPick)->Iterations(3);

}  // namespace

#pragma once
// Seed inputs for a fuzz target, checked by a test and written where the fuzzers find them: under
// $VELT_FUZZ_CORPUS/<target>/ when that is set (fuzz/<target>.seed.sh sets it to fuzz/corpus), else under
// fuzz-corpus/ in the working directory (the build tree).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void WriteFuzzSeeds(const char* target, const std::vector<std::string>& seeds) {
    const char* base = std::getenv("VELT_FUZZ_CORPUS");
    const std::filesystem::path dir = std::filesystem::path(base && *base ? base : "fuzz-corpus") / target;
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%02zu", i);
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
            .write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
    }
}

#pragma once
// Seed inputs for a fuzz target, checked by a test and written where the fuzzer finds them: into
// $VELT_FUZZ_SEED_DIR when that is set (fuzz/<target>.seed.sh sets it), else under fuzz-corpus/<target>/ of
// the tests' scratch folder in the build tree.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ScratchDirectory.h"

// A file of the sample game, by its path under data/ of the source tree ("/" between folders): the game's
// own files join the seeds of the targets that read their format.
inline std::string GameFileSeed(const std::string& path) {
    const char* source = std::getenv("VELT_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(source ? source : ".") / "data" / path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << path;
    return text;
}

inline void WriteFuzzSeeds(const char* target, const std::vector<std::string>& seeds) {
    const char* seedDir = std::getenv("VELT_FUZZ_SEED_DIR");
    const std::filesystem::path dir =
        seedDir && *seedDir ? std::filesystem::path(seedDir) : ScratchDirectory::Base() / "fuzz-corpus" / target;
    std::filesystem::create_directories(dir);
    for (size_t i = 0; i < seeds.size(); ++i) {
        const std::string name = std::string(target) + (i < 10 ? "-0" : "-") + std::to_string(i);
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
            .write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
    }
}

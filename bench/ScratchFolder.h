#pragma once
// A temporary folder of a benchmark program's own for the files its scene reads, removed when the program
// ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

struct ScratchFolder {
    // name: the folder's prefix under the system's temporary folder.
    explicit ScratchFolder(const char* name) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path path;
};

}  // namespace bench

#pragma once
// The cost floor of writing and reading a saved game's text: the same bytes written aside raw, synced and
// renamed over the old file (the folder synced), and parsed bare from memory.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "foundation/Parcon.h"

namespace bench {

inline void WriteRawSynced(const std::string& text) {
    const int file = ::open("raw.sav.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(file) != 0 || ::close(file) != 0 || std::rename("raw.sav.tmp", "raw.sav") != 0)
        std::abort();
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

// The file of that name among the files, parsed with nothing built from it.
inline void ParseBare(std::map<std::string, std::string>& files, const char* name) {
    Parcon parcon(MemoryFileOpener(&files));
    if (!parcon.Parse(name, true)) std::abort();
    benchmark::DoNotOptimize(parcon.root->Count());
}

}  // namespace bench

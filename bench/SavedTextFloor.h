#pragma once
// The cost floor of writing and reading a saved game's text: the same bytes written aside raw, synced and
// renamed over the old file (the folder synced), and parsed bare from memory; beside it, the engine's own
// write and read of a world state's text, for the benchmarks that compare the two.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "foundation/DataStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Parcon.h"
#include "gameflow/WorldState.h"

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

// A scene of a world state and its text (as the file "world.sav" among files): the engine's write through the
// game's writer and read into a fresh state, and the floor's two sides on the same text.
template <class Scene>
void WriteWorldText(Scene& s) {
    const std::string text = s.world.WriteText();
    const GameWrite written = ReplaceGameFile("save.sav", [&text](DataStream* stream) {
        stream->Write(text.data(), static_cast<int>(text.size()));
        return true;
    });
    if (written != GameWrite::kWritten) std::abort();
}

template <class Scene>
void ReadWorldText(Scene& s) {
    WorldState read;
    if (!read.ReadText(s.text, "world.sav")) std::abort();
    benchmark::DoNotOptimize(read.LocationCount());
}

template <class Scene>
void WriteTextRaw(Scene& s) {
    WriteRawSynced(s.text);
}

template <class Scene>
void ParseTextBare(Scene& s) {
    ParseBare(s.files, "world.sav");
}

// The scene made once, on first use.
template <class Scene, void (*Make)(Scene&)>
Scene& SceneOnce() {
    static Scene scene;
    static const bool made = (Make(scene), true);
    (void)made;
    return scene;
}

}  // namespace bench

#pragma once
// The localised-text files the game's start-up reads from every game folder, for tests that start a game
// in a scratch directory.

#include "support/ScratchDirectory.h"

inline void WriteGameTexts(const char* folder = "data/local/") {
    ScratchDirectory::Write(std::string(folder) + "strings_errors.txt", "");
    ScratchDirectory::Write(std::string(folder) + "strings.txt", "zor.gameTitle = \"Test game\"\n");
}

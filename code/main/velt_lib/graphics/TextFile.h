#pragma once
// Whole small text files the game writes and reads back by game path (camera files and the like).

#include <cstddef>
#include <string>

// Writes the text as a new file at the game path (in the game folder, else in the data home when the game
// folder cannot take it), replacing an old file only once the new one is whole. False when no place takes it.
bool SaveTextFile(const char* gamePath, const std::string& text);
// The whole file from the game's data (a loose file or an archive entry). False when it does not open, cannot
// be read, or is longer than maxBytes.
bool LoadTextFile(const char* gamePath, std::string* text, size_t maxBytes);

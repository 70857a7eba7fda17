#pragma once
// Whole files the game writes at a game path and small text files it reads back (saved collision data,
// camera files and the like).

#include <cstddef>
#include <functional>
#include <string>

class DataStream;

// Writes a new file at the game path through ReplaceGameFile (foundation/GameFileWriter.h): in the game
// folder, else in the data home when the game folder cannot take it, renamed over the old one, never
// outside those folders. False when refused or no place takes it; writtenPath (when given) receives the
// real path used.
bool SaveGameFile(const char* gamePath, const std::function<void(DataStream*)>& write, std::string* writtenPath);
bool SaveTextFile(const char* gamePath, const std::string& text);
// The whole file from the game's data (a loose file or an archive entry). False when it does not open, cannot
// be read, or is longer than maxBytes.
bool LoadTextFile(const char* gamePath, std::string* text, size_t maxBytes);

#pragma once
// The game values read from the game's configuration file that the actors and items use, with their
// defaults until the file is read.

#include <cstdint>

class ParconCursor;
struct ParconList;

struct GameSettings {
    float expLevel1 = 2000;
    float qExp = 1.2f;
    int32_t pointsOnNewLevel = 5;
    // Every actor's starting characteristics, and the least value the actor key "points" can set.
    int32_t pointsOnLevel1[4] = {15, 15, 15, 20};
    float maxResist = 75.0f;
    // 1 easy, 2 normal, 3 hard: set by the scripts (Difficulty), never by the configuration file.
    int32_t difficulty = 2;
};
extern GameSettings gameSettings;
inline void SetDifficulty(int32_t level) { gameSettings.difficulty = level; }
// Back to the values before any configuration file, the kill comments emptied.
void ClearGameSettings();

// Takes the keys above from a configuration file's lists; other keys, missing values and values that are no
// number in the setting's range leave the values.
void ReadGameSettings(const ParconList* root);

// The next value of a configuration line when it is a number within [low, high]; a value that is none, or
// missing, is passed over and answers false, leaving *out.
bool ReadConfigNumber(ParconCursor& values, double low, double high, double* out);

#pragma once
// The game values read from the game's configuration file that the actors and items use, with their
// defaults until the file is read.

#include <cstdint>
#include <string>

struct ParconList;

struct GameSettings {
    float expLevel1 = 2000;
    float qExp = 1.2f;
    int32_t pointsOnNewLevel = 5;
    // Every actor's starting characteristics, and the least value the actor key "points" can set.
    int32_t pointsOnLevel1[4] = {15, 15, 15, 20};
    float maxResist = 75.0f;
    int32_t difficulty = 2;
    // The hero's kill comments ("killSpeak"): a sample-name format with one integer conversion, the range
    // of sample numbers, the range of the countdown between comments and the skill ratio above which a kill
    // is always commented. An empty format: no comments.
    struct KillSpeak {
        std::string format;
        int32_t sampleMin = 0, sampleMax = 0;
        int32_t countMin = 0, countMax = 0;
        float skillRatio = 0;
    } killSpeak;
};
extern GameSettings gameSettings;

// Takes the keys above from a configuration file's lists; other keys and missing values leave the values.
void ReadGameSettings(const ParconList* root);
// The kill comment's sample name for the number; empty when kill comments are off.
std::string KillSpeakSampleName(int32_t number);

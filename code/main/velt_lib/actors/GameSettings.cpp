#include "actors/GameSettings.h"

#include <cstdio>
#include <cstring>

#include "audio/StepSounds.h"
#include "foundation/Console.h"
#include "foundation/Parcon.h"

GameSettings gameSettings;

namespace {

// The format comes from the configuration file: one integer conversion and a name that fits, else no
// comments at all.
void ReadKillSpeak(ParconCursor& values) {
    GameSettings::KillSpeak speak;
    const char* format = values.NextString(false, nullptr);
    speak.sampleMin = values.NextInt(false, 0);
    speak.sampleMax = values.NextInt(false, 0);
    speak.countMin = values.NextInt(false, 0);
    speak.countMax = values.NextInt(false, 0);
    speak.skillRatio = values.NextFloat(false, 0);
    const bool fits = format && std::strlen(format) < StepSound::kNameSize / 2;
    if (!format || !fits || !StepSound::IsValidPattern(format)) {
        if (console) console->Printf("killSpeak: sample format refused, kill comments off\n");
        gameSettings.killSpeak = GameSettings::KillSpeak();
        return;
    }
    speak.format = format;
    gameSettings.killSpeak = speak;
}

}  // namespace

std::string KillSpeakSampleName(int32_t number) {
    const std::string& format = gameSettings.killSpeak.format;
    if (format.empty()) return {};
    char name[StepSound::kNameSize];
    // The format was checked when read: one integer conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(name, sizeof name, format.c_str(), number);
#pragma GCC diagnostic pop
    return written > 0 && static_cast<size_t>(written) < sizeof name ? std::string(name) : std::string();
}

void ReadGameSettings(const ParconList* root) {
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "expLevel1") == 0) {
            gameSettings.expLevel1 = values.NextFloat(false, gameSettings.expLevel1);
        } else if (std::strcmp(key, "qExp") == 0) {
            gameSettings.qExp = values.NextFloat(false, gameSettings.qExp);
        } else if (std::strcmp(key, "pointsOnNewLevel") == 0) {
            gameSettings.pointsOnNewLevel = values.NextInt(false, gameSettings.pointsOnNewLevel);
        } else if (std::strcmp(key, "pointsOnLevel1") == 0) {
            for (int32_t& points : gameSettings.pointsOnLevel1) points = values.NextInt(false, points);
        } else if (std::strcmp(key, "maxResist") == 0) {
            gameSettings.maxResist = values.NextFloat(false, gameSettings.maxResist);
        } else if (std::strcmp(key, "killSpeak") == 0) {
            ReadKillSpeak(values);
        } else if (std::strcmp(key, "difficulty") == 0) {
            gameSettings.difficulty = values.NextInt(false, gameSettings.difficulty);
        }
    }
}

#include "actors/GameSettings.h"

#include <cstring>

#include "actors/KillSpeak.h"
#include "foundation/Parcon.h"

GameSettings gameSettings;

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
            killSpeak.Read(values);
        } else if (std::strcmp(key, "difficulty") == 0) {
            gameSettings.difficulty = values.NextInt(false, gameSettings.difficulty);
        }
    }
}

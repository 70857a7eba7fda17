#include "actors/GameSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/KillSpeak.h"
#include "foundation/Parcon.h"

GameSettings gameSettings;

bool ReadConfigNumber(ParconCursor& values, double low, double high, double* out) {
    if (!values.HasNextValue()) return false;
    const char* text = values.NextString(false, "");
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < low || value > high) return false;
    *out = value;
    return true;
}

namespace {

// A value that is no number in range leaves the setting as it was: a typo must not make the levels
// unreachable (an experience step of 0) or the resistances unbounded.
template <class T>
void ReadSetting(ParconCursor& values, T* setting, double low, double high) {
    double value = 0;
    if (ReadConfigNumber(values, low, high, &value)) *setting = static_cast<T>(value);
}

}  // namespace

void ReadGameSettings(const ParconList* root) {
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "expLevel1") == 0) {
            ReadSetting(values, &gameSettings.expLevel1, 1, 1e9);
        } else if (std::strcmp(key, "qExp") == 0) {
            ReadSetting(values, &gameSettings.qExp, 1, 10);
        } else if (std::strcmp(key, "pointsOnNewLevel") == 0) {
            ReadSetting(values, &gameSettings.pointsOnNewLevel, 0, 1000);
        } else if (std::strcmp(key, "pointsOnLevel1") == 0) {
            for (int32_t& points : gameSettings.pointsOnLevel1) ReadSetting(values, &points, 0, 10000);
        } else if (std::strcmp(key, "maxResist") == 0) {
            ReadSetting(values, &gameSettings.maxResist, 0, 100);
        } else if (std::strcmp(key, "killSpeak") == 0) {
            killSpeak.Read(values);
        } else if (std::strcmp(key, "difficulty") == 0) {
            ReadSetting(values, &gameSettings.difficulty, GameSettings::kMinDifficulty, GameSettings::kMaxDifficulty);
        }
    }
}

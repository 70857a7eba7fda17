/*
 * Fills the shared gameSettings from a configuration file's lists. ReadGameSettings walks the
 * lists and hands each one to the reader its name selects; the numeric readers pull their values
 * through ReadConfigNumber, which lets through only finite numbers in range. Kill comments take
 * their own path into killSpeak.
 */
#include "actors/GameSettings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/KillSpeak.h"
#include "foundation/Parcon.h"

GameSettings gameSettings;

void ClearGameSettings() {
    // Difficulty goes back to 2 as well, so a level set by a script is lost here.
    gameSettings = GameSettings();
    killSpeak.Clear();
}

bool ReadConfigNumber(ParconCursor& values, double low, double high, double* out) {
    if (!values.HasNextValue()) return false;
    const char* text = values.NextString(false, "");
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text has to be a number: "12x" fails here, and so do "inf" and "nan", which strtod
    // itself accepts.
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
    // An integer setting loses the fraction: 5.9 becomes 5.
    if (ReadConfigNumber(values, low, high, &value)) *setting = static_cast<T>(value);
}

}  // namespace

void ReadGameSettings(const ParconList* root) {
    static constexpr ParconKey<GameSettings> kKeys[] = {
        {"expLevel1", [](GameSettings& o, ParconCursor& c) { ReadSetting(c, &o.expLevel1, 1, 1e9); }},
        {"qExp", [](GameSettings& o, ParconCursor& c) { ReadSetting(c, &o.qExp, 1, 10); }},
        {"pointsOnNewLevel", [](GameSettings& o, ParconCursor& c) { ReadSetting(c, &o.pointsOnNewLevel, 0, 1000); }},
        {"pointsOnLevel1",
         [](GameSettings& o, ParconCursor& c) {
             // A bad value uses up its slot: "15 x 20 25" leaves the second characteristic
             // unchanged and sets the other three.
             for (int32_t& points : o.pointsOnLevel1) ReadSetting(c, &points, 0, 10000);
         }},
        {"maxResist", [](GameSettings& o, ParconCursor& c) { ReadSetting(c, &o.maxResist, 0, 100); }},
        {"killSpeak", [](GameSettings& /*o*/, ParconCursor& c) { killSpeak.Read(c); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        ReadParconKey(kKeys, gameSettings, values.ListName(), values);
    }
}

/*
 * Decides after a kill whether a comment is spoken and builds its sample name. Read checks the
 * configured format once, so that NextComment can hand it to snprintf with a single int. One
 * shared countdown runs across the kills: a much stronger victim cuts it short, and each comment
 * due draws a new one.
 */
#include "actors/KillSpeak.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "foundation/Console.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"

KillSpeak killSpeak;

bool KillSpeak::Read(ParconCursor& values) {
    Clear();
    const std::string name = NextLocalisedName(values);
    // The format is handed one int: any other conversion would read what is not there.
    const std::optional<std::string> kinds = PrintfConversionKinds(name.c_str());
    // Nothing is stored before this test, so a rejected format leaves the cleared state, in which
    // NextComment returns false.
    if (name.empty() || name.size() > kMaxFormat || !kinds || *kinds != "i" ||
        !PrintfWidthsBounded(name.c_str(), kMaxFormat)) {
        if (console) console->Printf("Bad killSpeak format, kill comments off: %.60s", name.c_str());
        return false;
    }
    sampleMin = values.NextInt(false, 0);
    sampleMax = values.NextInt(false, sampleMin);
    delayMin = values.NextInt(false, 0);
    delayMax = values.NextInt(false, delayMin);
    ratio = values.NextFloat(false, 0);
    format = name;
    return true;
}

bool KillSpeak::NextComment(float victimSkill, float ownSkill, std::string* sample) {
    if (format.empty()) return false;
    if (countdown < 0) countdown = RandomInt(2, 5);
    // With a ratio of 1.5, a victim of 30 against a killer of 15 gives 2 and counts as stronger. A
    // killer without skill is never divided by; any positive victim skill then suffices.
    const bool stronger = ownSkill > 0 ? victimSkill / ownSkill > ratio : victimSkill > 0;
    if (stronger)
        countdown = 0;
    else
        --countdown;
    // A first draw of 3 goes 2, 1, 0, so the third ordinary kill speaks.
    if (countdown > 0) return false;
    countdown = RandomInt(delayMin, delayMax);
    const int n = RandomInt(sampleMin, sampleMax);
    char name[kMaxFormat + 16];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(name, sizeof name, format.c_str(), n);
#pragma GCC diagnostic pop
    if (written < 0 || static_cast<size_t>(written) >= sizeof name) return false;
    if (sample) *sample = name;
    return true;
}

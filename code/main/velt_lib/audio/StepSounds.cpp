#include "audio/StepSounds.h"

#include <cstdio>
#include <cstring>

#include "foundation/Console.h"
#include "foundation/Paths.h"

StepSound stepSounds[2 * kNumStepSurfaces];
const char* const kStepSurfaceNames[kNumStepSurfaces] = {"GROUND",   "SAND",  "ROCK", "GRASS", "SWAMP", "METAL",
                                                         "CONCRETE", "ALIEN", "SNOW", "WATER", "TECH"};

bool StepSound::IsValidPattern(const char* text) {
    const std::optional<std::string> kinds = PrintfConversionKinds(text);
    return kinds && *kinds == "i";
}

bool StepSound::Set(const char* newPattern, int newFirst, int newLast) {
    // The pattern is given to the formatter with one int: anything else in it would read what is not there.
    if (!IsValidPattern(newPattern)) {
        if (console) console->Printf("Bad step sound pattern: %s", newPattern ? newPattern : "(null)");
        return false;
    }
    size_t length = std::strlen(newPattern);
    pattern = std::make_unique<char[]>(length + 1);
    std::memcpy(pattern.get(), newPattern, length + 1);
    first = newFirst;
    last = newLast;
    return true;
}

char* StepSound::NextFileName(char* out, size_t size) {
    if (!pattern || last < first || !out || size == 0) return nullptr;
    // One past last goes back to first (a counter below first just counts up to it).
    current = current >= last ? first : current + 1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int written = std::snprintf(out, size, pattern.get(), current);
#pragma GCC diagnostic pop
    if (written < 0 || static_cast<size_t>(written) >= size) return nullptr;
    return out;
}

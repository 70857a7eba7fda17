#pragma once
// Footsteps cycle through numbered sound files, so that repeated steps on one surface do not sound the
// same. stepSounds holds one entry per surface and variant: a file name pattern with one number in it
// and the range of numbers to cycle through. The scripts fill the table; the location asks an entry for
// its next file name and plays it as a positional sound.

#include <cstddef>
#include <memory>

class StepSound {
public:
    // The numbers handed out start again at first once they pass last.
    static constexpr int kNameSize = 256;

    // Replaces pattern and range; the counter goes on from where it was. A pattern must hold exactly
    // one integer conversion (%d, %i, %u, %x, %X or %o, with flags, width and precision as digits) and
    // otherwise only "%%": any other pattern is refused with a console message and nothing changes.
    bool Set(const char* newPattern, int newFirst, int newLast);
    // The next file name written into out (size bytes); null without a pattern, with last below
    // first, or when the name would not fit.
    char* NextFileName(char* out, size_t size);

    static bool IsValidPattern(const char* pattern);

    std::unique_ptr<char[]> pattern;
    int first = 0;
    int last = 0;
    int current = 1000000;
};

constexpr int kNumStepSurfaces = 11;
// Entry 2 x surface + variant (0 or 1).
extern StepSound stepSounds[2 * kNumStepSurfaces];
// "GROUND", "SAND", "ROCK", "GRASS", "SWAMP", "METAL", "CONCRETE", "ALIEN", "SNOW", "WATER", "TECH".
extern const char* const kStepSurfaceNames[kNumStepSurfaces];

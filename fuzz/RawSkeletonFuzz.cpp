// The text skeleton format: the input is the file, inside a description whose other parts are sound;
// the instance made is played, skinned and queried.

#include <cstddef>
#include <cstdint>

#include "ModelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    modelfuzz::ExerciseTextFile("s.raw.skl", data, size);
    return 0;
}

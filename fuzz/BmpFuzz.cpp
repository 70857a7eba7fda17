// The BMP reader under arbitrary bytes, through its two calls (see ImageFuzz.h).

#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagefuzz::Run(ReadBmp, data, size);
    return 0;
}

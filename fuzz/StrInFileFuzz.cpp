// Parcon files under arbitrary bytes through StrInFile's reader: for a few keys and buffer sizes the answer is
// a terminated text within the buffer, the same text (cut) whatever the size, and a buffer is untouched when no
// list has the key. A list without a value is the parser's fatal error (the engine exception) and ends the run.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "bindings/FileBindings.h"
#include "foundation/Exception.h"
#include "platform/files/PathResolver.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        MakeFuzzGameFolder({});
        return true;
    }();
    (void)ready;
    if (size > 1 << 16) return 0;
    std::ofstream("p.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    pathResolver.ForgetAll();
    for (const char* key : {"a", "name", "Title", ""}) {
        try {
            char whole[1024];
            std::memset(whole, 'z', sizeof whole);
            const bool found = StrInFileValue("p.txt", key, whole, 1023);
            if (!found) {
                Check(whole[0] == 'z');
                continue;
            }
            const size_t length = std::strlen(whole);
            Check(length <= 1022);
            for (int bufferSize : {1, 2, 5}) {
                char small[8];
                std::memset(small, 'z', sizeof small);
                Check(StrInFileValue("p.txt", key, small, bufferSize));
                Check(std::strlen(small) == std::min(length, static_cast<size_t>(bufferSize - 1)));
                Check(std::memcmp(small, whole, std::strlen(small)) == 0);
                Check(small[bufferSize] == 'z');
            }
        } catch (const Exception&) {
            return 0;  // a list named by the key without a value
        }
    }
    return 0;
}

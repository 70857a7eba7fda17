// The localised-text reader over arbitrary bytes: the input is one strings file. Malformed lines stop with
// the engine exception; anything else (a crash, a sanitizer report) is a fault. Lookups of the keys read
// follow, with and without a player identity.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/Local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Local table;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    try {
        table.Read(stream, "strings.txt");
    } catch (const Exception&) {}

    // Every key again, in other letters and through an identity.
    for (size_t i = 0; i < table.Count(); ++i) {
        std::string key = table.Pairs()[i].key;
        for (char& c : key) c = static_cast<char>(c ^ ((c >= 'a' && c <= 'z') ? 0x20 : 0));
        std::strcpy(ident.name, i % 2 ? "id" : "");
        (void)table.Get(key.c_str(), i % 3 == 0);
    }
    ident.name[0] = '\0';
    (void)table.Get("-- not found --", false);
    return 0;
}

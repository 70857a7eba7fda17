// The localised-text reader over arbitrary bytes: the input holds up to two strings files separated by a NUL
// byte, read in order into one table as "strings_errors.txt" and "strings.txt" are. Malformed lines stop with
// the engine exception; anything else (a crash, a sanitizer report, a table out of order or holding a key
// twice) is a fault. Lookups of the keys read follow, with and without a player identity.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/Local.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const size_t first = std::find(text, text + size, '\0') - text;
    Local table;
    try {
        FileStream stream;
        stream.OpenMemory(text, static_cast<int>(first));
        table.Read(stream, "strings_errors.txt");
        if (first < size) {
            FileStream second;
            second.OpenMemory(text + first + 1, static_cast<int>(size - first - 1));
            table.Read(second, "strings.txt");
        }
    } catch (const Exception&) {}
    for (size_t i = 1; i < table.Count(); ++i) {
        if (CompareNoCase(table.Pairs()[i - 1].key, table.Pairs()[i].key) >= 0) __builtin_trap();
    }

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

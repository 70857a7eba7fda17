// A saved game's header (".inf"), the copy of it a ".sav" begins with, and a user folder's "name" file over
// arbitrary bytes: a header read is written and read again to the same fields, and so is the copy; a name is
// at most 255 bytes and one line. Anything else (a crash, a sanitizer report, a value that changes) is a
// fault.

#include <cstddef>
#include <cstdint>
#include <string>

#include "gameflow/SavedGames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    GameInfo info;
    if (info.Parse(input)) {
        GameInfo again;
        if (!again.Parse(info.Bytes())) __builtin_trap();
        if (again.time != info.time || again.flags != info.flags || again.stamp != info.stamp ||
            again.title != info.title)
            __builtin_trap();
        if (info.title && info.title->size() > GameInfo::kMaxTitle) __builtin_trap();
    } else if (size >= 12) {
        __builtin_trap();
    }
    // The copy of the header a ".sav" begins with: one read is written again and reads back to the same numbers.
    if (const auto copy = ParseSaveInfo(input)) {
        const auto again = ParseSaveInfo(SaveInfoLine(*copy));
        if (!again || again->time != copy->time || again->flags != copy->flags || again->stamp != copy->stamp ||
            again->title.has_value() != copy->title.has_value())
            __builtin_trap();
        if (copy->title && copy->title->size() > GameInfo::kMaxTitle) __builtin_trap();
    }
    if (const auto name = ParseUserName(input)) {
        if (name->size() > 255 || name->find('\n') != std::string::npos) __builtin_trap();
    }
    return 0;
}

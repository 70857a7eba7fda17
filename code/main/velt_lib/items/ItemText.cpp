/*
 * Turns a localised format and an item's numbers into lines of its description. A caller fetches
 * the format through the checked lookup, formats it with exactly the arguments that were checked,
 * and then appends the result to the growing text. The check has to come first, because formatting
 * trusts the format string completely.
 */
#include "items/ItemText.h"

#include <algorithm>
#include <cstdarg>
#include <optional>
#include <set>
#include <string_view>

#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

bool FormatFitsArguments(const char* format, const char* kinds) {
    std::optional<std::string> found = PrintfConversionKinds(format);
    if (!found || !kinds) return false;
    // With kinds "ii", found kinds of "", "i" or "ii" pass as prefixes, while "is" and "iii" fail.
    std::replace(found->begin(), found->end(), 'c', 'i');  // a character takes an int
    // Fewer conversions than arguments leave the rest unread, which is harmless.
    return std::string_view(kinds).starts_with(*found);
}

const char* CheckedItemFormat(const char* key, const char* kinds, bool quiet) {
    const char* format = localTable.Get(key, quiet);
    if (!format) return nullptr;
    if (FormatFitsArguments(format, kinds)) return format;
    static std::set<std::string> logged;
    // The key is inserted only when a log exists, so a mismatch met before then can still be
    // reported later.
    if (appLog && logged.insert(key).second)
        appLog->Printf("Item text \"%s\" does not fit its arguments; the line is left out\n", key);
    return nullptr;
}

void AppendDescriptionLine(std::string& description, const std::string& line, const char* separator) {
    if (!description.empty()) description += separator;
    description += line;
}

std::string FormatItemLine(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    FormatTextV(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

#include "items/ItemText.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <set>

#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

bool FormatFitsArguments(const char* format, const char* kinds) {
    if (!format || !kinds) return false;
    const char* next = kinds;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
        if (!*p) return false;
        const char kind = std::strchr("diuxXoc", *p) ? 'i' : *p == 's' ? 's' : '?';
        if (kind == '?' || *next != kind) return false;
        ++next;
    }
    // Fewer conversions than arguments leave the rest unread, which is harmless.
    return true;
}

const char* CheckedItemFormat(const char* key, const char* kinds) {
    const char* format = localTable.Get(key, true);
    if (!format) return nullptr;
    if (FormatFitsArguments(format, kinds)) return format;
    static std::set<std::string> logged;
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

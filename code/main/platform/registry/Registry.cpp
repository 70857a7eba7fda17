#include "platform/registry/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "base/CaseFold.h"

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) { return EqualNoCase(a, b); }

// The file as its lines, every one kept as written: comments, lines without "=", anything before the
// first section and the user's own spacing stay where they are; only the lines of values the engine
// writes change.
struct SettingsText {
    std::vector<std::string> lines;

    static bool IsComment(const std::string& trimmed) {
        return trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#';
    }
    static bool IsSection(const std::string& trimmed) {
        return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
    }

    // The line of the section's header; npos when there is none.
    size_t FindSection(const std::string& path) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string t = Trim(lines[i]);
            if (IsSection(t) && SameName(t.substr(1, t.size() - 2), path)) return i;
        }
        return std::string::npos;
    }
    // The section's lines: from the header up to the next header.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && !IsSection(Trim(lines[i]))) ++i;
        return i;
    }
    // The line holding the value; npos when the section has none. The value text goes to typed.
    size_t FindValue(size_t header, const std::string& name, std::string* typed) const {
        for (size_t i = header + 1; i < SectionEnd(header); ++i) {
            std::string t = Trim(lines[i]);
            size_t eq = t.find('=');
            if (IsComment(t) || eq == std::string::npos || !SameName(Trim(t.substr(0, eq)), name)) continue;
            if (typed) *typed = Trim(t.substr(eq + 1));
            return i;
        }
        return std::string::npos;
    }

    // Replaces the value's line, or adds one after the section's last value (a new section at the end).
    void Set(const std::string& path, const std::string& name, const std::string& typed) {
        size_t header = FindSection(path);
        if (header == std::string::npos) {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + path + "]");
            lines.push_back(name + "=" + typed);
            return;
        }
        if (size_t at = FindValue(header, name, nullptr); at != std::string::npos) {
            std::string t = Trim(lines[at]);
            lines[at] = Trim(t.substr(0, t.find('='))) + "=" + typed;
            return;
        }
        size_t insertAt = header + 1;
        for (size_t i = header + 1; i < SectionEnd(header); ++i)
            if (!IsComment(Trim(lines[i])) && lines[i].find('=') != std::string::npos) insertAt = i + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), name + "=" + typed);
    }
    void AddSection(const std::string& path) {
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + path + "]");
    }
};

SettingsText LoadFile(const std::string& file) {
    SettingsText text;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) text.lines.push_back(line);
    return text;
}

// Written to a temporary file beside the real one and renamed over it, so a crash never leaves half a
// file; a settings file that is a symbolic link is written through to its target, which keeps its
// permissions.
bool SaveFile(const std::string& file, const SettingsText& text) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec) return false;
    }
    fs::create_directories(target.parent_path(), ec);
    std::string temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (const std::string& line : text.lines) out << line << '\n';
        out.flush();
        if (!out) return false;
    }
    if (fs::exists(target, ec)) fs::permissions(temp, fs::status(target, ec).permissions(), ec);
    return std::rename(temp.c_str(), target.c_str()) == 0;
}

bool ValidName(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '=' || *p == '\n' || *p == '\r' || *p == '[' || *p == ']') return false;
    return true;
}

}  // namespace

std::string RegistryKey::SettingsFilePath() {
    // Built by appending: GCC 12 at -O3 reports a false overlap (-Wrestrict) in the standard library's
    // replace path that assigning or concatenating short literals takes.
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base.append(xdg);
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base.append(home).append("/.config");
    } else {
        base.push_back('.');
    }
    base.append("/veltrane/settings");
    return base;
}

std::optional<RegistryKey> RegistryKey::Open(const char* path, bool create) {
    if (!path || !*path) return std::nullopt;
    std::string keyPath = path;
    if (keyPath.find_first_of("[]\n\r") != std::string::npos) return std::nullopt;
    SettingsText text = LoadFile(SettingsFilePath());
    if (text.FindSection(keyPath) == std::string::npos) {
        if (!create) return std::nullopt;
        text.AddSection(keyPath);
        if (!SaveFile(SettingsFilePath(), text)) return std::nullopt;
    }
    return RegistryKey(keyPath);
}

bool RegistryKey::Read(const char* name, std::string* typedValue) const {
    if (!ValidName(name)) return false;
    SettingsText text = LoadFile(SettingsFilePath());
    size_t header = text.FindSection(path);
    return header != std::string::npos && text.FindValue(header, name, typedValue) != std::string::npos;
}

bool RegistryKey::Write(const char* name, const std::string& typedValue) {
    if (!ValidName(name) || typedValue.find_first_of("\n\r") != std::string::npos) return false;
    std::string file = SettingsFilePath();
    SettingsText text = LoadFile(file);
    text.Set(path, name, typedValue);
    return SaveFile(file, text);
}

bool RegistryKey::ReadDword(const char* name, uint32_t* out) const {
    std::string typed;
    if (!Read(name, &typed) || typed.rfind("dword:", 0) != 0) return false;
    // Decimal, or hexadecimal after "0x", as the engine writes them: "0800" is 800, not bad octal.
    const char* digits = typed.c_str() + 6;
    int base = 10;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits += 2;
        base = 16;
    }
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(digits, &end, base);
    if (end == digits || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool RegistryKey::WriteDword(const char* name, uint32_t value) { return Write(name, "dword:" + std::to_string(value)); }

bool RegistryKey::ReadString(const char* name, std::string* out) const {
    std::string typed;
    if (!Read(name, &typed) || typed.rfind("string:", 0) != 0) return false;
    *out = typed.substr(7);
    return true;
}

bool RegistryKey::WriteString(const char* name, const std::string& value) { return Write(name, "string:" + value); }

#include "platform/registry/Registry.h"

#include "foundation/CaseFold.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

struct Value {
    std::string name;
    std::string typed;  // "dword:1024" or "string:text"
};

struct Key {
    std::string path;
    std::vector<Value> values;
};

bool SameName(const std::string& a, const std::string& b) { return EqualNoCase(a, b); }

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<Key> LoadFile(const std::string& file) {
    std::vector<Key> keys;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            keys.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || keys.empty()) continue;
        keys.back().values.push_back({Trim(line.substr(0, eq)), line.substr(eq + 1)});
    }
    return keys;
}

// Written to a temporary file and renamed over the old one, so a crash never leaves half a file.
bool SaveFile(const std::string& file, const std::vector<Key>& keys) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string temp = file + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out) return false;
        for (const Key& key : keys) {
            out << '[' << key.path << "]\n";
            for (const Value& v : key.values) out << v.name << '=' << v.typed << '\n';
            out << '\n';
        }
        out.flush();
        if (!out) return false;
    }
    return std::rename(temp.c_str(), file.c_str()) == 0;
}

Key* FindKey(std::vector<Key>& keys, const std::string& path) {
    for (Key& key : keys)
        if (SameName(key.path, path)) return &key;
    return nullptr;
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
    std::vector<Key> keys = LoadFile(SettingsFilePath());
    if (!FindKey(keys, keyPath)) {
        if (!create) return std::nullopt;
        keys.push_back({keyPath, {}});
        if (!SaveFile(SettingsFilePath(), keys)) return std::nullopt;
    }
    return RegistryKey(keyPath);
}

bool RegistryKey::Read(const char* name, std::string* typedValue) const {
    if (!ValidName(name)) return false;
    std::vector<Key> keys = LoadFile(SettingsFilePath());
    Key* key = FindKey(keys, path);
    if (!key) return false;
    for (const Value& v : key->values)
        if (SameName(v.name, name)) {
            *typedValue = v.typed;
            return true;
        }
    return false;
}

bool RegistryKey::Write(const char* name, const std::string& typedValue) {
    if (!ValidName(name) || typedValue.find_first_of("\n\r") != std::string::npos) return false;
    std::string file = SettingsFilePath();
    std::vector<Key> keys = LoadFile(file);
    Key* key = FindKey(keys, path);
    if (!key) {
        keys.push_back({path, {}});
        key = &keys.back();
    }
    bool found = false;
    for (Value& v : key->values)
        if (SameName(v.name, name)) {
            v.typed = typedValue;
            found = true;
        }
    if (!found) key->values.push_back({name, typedValue});
    return SaveFile(file, keys);
}

bool RegistryKey::ReadDword(const char* name, uint32_t* out) const {
    std::string typed;
    if (!Read(name, &typed) || typed.rfind("dword:", 0) != 0) return false;
    const char* digits = typed.c_str() + 6;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(digits, &end, 0);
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

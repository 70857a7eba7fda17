#pragma once
// The settings file that stands in for the registry: the same key paths and value names, kept as text
// under $XDG_CONFIG_HOME/veltrane/settings (or ~/.config/veltrane/settings).
//
//   [Software\Corvane\Veltrane]
//   ScrWidth=dword:1024
//   CD=string:/games/tarn
//
// Key paths compare without regard to case, as registry paths do; so do value names.

#include <cstdint>
#include <optional>
#include <string>

class RegistryKey {
public:
    // Opens the key; with create, a missing key is made (and written out with the next value).
    static std::optional<RegistryKey> Open(const char* path, bool create);

    bool ReadDword(const char* name, uint32_t* out) const;
    bool WriteDword(const char* name, uint32_t value);
    bool ReadString(const char* name, std::string* out) const;
    bool WriteString(const char* name, const std::string& value);

    // The file every key lives in; tests point it elsewhere through XDG_CONFIG_HOME.
    static std::string SettingsFilePath();

private:
    explicit RegistryKey(std::string keyPath) : path(std::move(keyPath)) {}
    bool Write(const char* name, const std::string& typedValue);
    bool Read(const char* name, std::string* typedValue) const;

    std::string path;
};

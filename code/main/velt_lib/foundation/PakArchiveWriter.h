#pragma once
// Packs files into the game's archive format (see PakArchive.h): the packer for modders' archives and
// the source of the archives the tests, benchmarks and fuzz seeds use.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PakArchiveWriter {
public:
    struct EntryOptions {
        bool deflate = true;
        bool scrambleName = true;
        int level = 6;  // zlib compression level
    };

    // Where the parts of each entry landed in the archive built last (offsets into Build's result).
    struct Layout {
        std::vector<size_t> localHeaders;
        std::vector<size_t> data;
        std::vector<size_t> directoryRecords;
        size_t endRecord = 0;
    };

    // The name may use "\" or "/"; it is stored with "/".
    void AddEntry(std::string_view name, std::string_view data, const EntryOptions& options);
    void AddEntry(std::string_view name, std::string_view data) { AddEntry(name, data, EntryOptions()); }

    // The archive's bytes; prefix is data placed before it (all offsets are then shifted), comment is the
    // archive comment after the end record.
    std::string Build(std::string_view prefix = {}, std::string_view comment = {});
    bool WriteFile(const char* path, std::string_view prefix = {}, std::string_view comment = {});

    const Layout& GetLayout() const { return layout; }

private:
    struct Entry {
        std::string storedName;
        std::string data;  // compressed as stored in the archive
        uint32_t crc = 0;
        uint32_t uncompressedSize = 0;
        uint16_t method = 0;
    };
    std::vector<Entry> entries;
    Layout layout;
};

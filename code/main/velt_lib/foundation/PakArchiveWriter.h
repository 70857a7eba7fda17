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

    // The name may use "\" or "/"; it is stored with "/". False for a name the format cannot hold: one
    // that is empty or starts with a byte of 0x80 or more (readers take such a name as scrambled).
    bool AddEntry(std::string_view name, std::string_view data, const EntryOptions& options);
    bool AddEntry(std::string_view name, std::string_view data) { return AddEntry(name, data, EntryOptions()); }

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
    static void PutSharedFields(std::string* out, const Entry& entry, uint32_t method);

    std::vector<Entry> entries;
    Layout layout;
};

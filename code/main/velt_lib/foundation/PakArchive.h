#pragma once
// The game's archives: ZIP files with two twists that keep common tools away from them: the central
// directory stores the compression method plus 10, and entry names may be stored scrambled (every byte
// shifted by kNameScramble). Entries are stored or raw-deflated. Names use "\" separators and compare
// without regard to ASCII case.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileStream.h"

struct ZipEntryInfo {
    uint32_t versionMadeBy = 0;
    uint32_t versionNeeded = 0;
    uint32_t flags = 0;
    uint32_t method = 0;  // 0 stored, 8 deflated (the directory's 10 already subtracted)
    uint32_t dosDateTime = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t nameLength = 0;
    uint32_t extraLength = 0;
    uint32_t commentLength = 0;
    uint32_t diskNumberStart = 0;
    uint32_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    int seconds = 0;
    int minutes = 0;
    int hours = 0;
    int day = 0;
    int month = 0;  // 0-11
    int year = 0;
};

// One open ZIP file: the directory walk and the reading of one entry at a time.
class ZipFile {
public:
    enum Result : int {
        kOk = 0,
        kErrorIo = -1,
        kEndOfList = -100,
        kBadArgument = -102,
        kDamaged = -103,
        kNoMemory = -104,
        kCrcMismatch = -105,
    };
    static constexpr uint8_t kNameScramble = 0x80;
    // Compressed data is read in pieces of up to this size. Large pieces matter: every return of inflate
    // copies up to 32 KB of output into its window, so small pieces would copy the output once more.
    static constexpr int kReadChunk = 1 << 20;
    // The most deflate can expand (258-byte matches of one bit each); a directory claiming more lies.
    static constexpr uint32_t kMaxDeflateRatio = 1032;

    ZipFile();
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    // Open the archive (a game path) or a block of memory the caller keeps alive; then the first entry
    // is current.
    int Open(const char* path);
    int OpenMemory(const void* block, int size);

    int EntryCount() const { return numEntries; }
    int FirstEntry();
    int NextEntry();
    // The current entry's information and its whole name (unscrambled, "/" kept).
    int GetEntryInfo(ZipEntryInfo* info, std::string* name);
    uint32_t GetDirPos() const { return dirPos; }
    int SetDirPos(uint32_t position, uint32_t index);

    // Checks the current entry's local header and the sizes against the archive, and prepares reading.
    int OpenEntry();
    // Bytes delivered (0 at the end of the entry) or a negative result.
    int ReadEntry(void* dst, int n);
    // kCrcMismatch when the entry was read to its end and its checksum differs.
    int CloseEntry();

private:
    struct EntryReader;

    int Start();
    int ReadDirectoryRecord();
    bool ReadAt(int64_t pos, void* dst, int n);

    FileStream file;
    int numEntries = 0;
    uint32_t commentLength = 0;
    int64_t bytesBefore = 0;
    uint32_t currentIndex = 0;
    uint32_t dirPos = 0;
    bool currentValid = false;
    int64_t endRecordPos = 0;
    uint32_t dirSize = 0;
    uint32_t dirOffset = 0;
    ZipEntryInfo current;
    std::string currentName;
    uint32_t localHeaderOffset = 0;
    std::unique_ptr<EntryReader> reader;
};

struct PakEntry {
    ZipEntryInfo info;
    uint32_t dirPos = 0;
    uint32_t index = 0;
    std::string name;  // unscrambled, "\" separators
};

class PakArchive {
public:
    static constexpr size_t kMaxEntryName = 255;
    static constexpr size_t kMaxPath = 259;

    PakArchive() = default;
    ~PakArchive() { Close(); }
    PakArchive(const PakArchive&) = delete;
    PakArchive& operator=(const PakArchive&) = delete;

    // True when the file is a readable archive; its directory is then in memory, sorted.
    bool Open(const char* archivePath);
    // The same over a block the caller keeps alive (name is only for the log).
    bool OpenMemory(const void* block, int size, const char* name);
    void Close();

    bool OpenEntry(const char* name);
    // Bytes delivered (fewer at a damaged or short entry) or a negative ZipFile result.
    int Read(void* dst, int n);
    // The ZIP result of closing the entry: kCrcMismatch when its data was damaged.
    int CloseEntry();
    // Uncompressed size of the entry opened last, 0 when none.
    uint32_t EntrySize() const;

    const std::string& GetPath() const { return path; }
    void SetPath(std::string newPath) { path = std::move(newPath); }
    const std::vector<std::unique_ptr<PakEntry>>& GetEntries() const { return entries; }
    // Name of the entry opened last, for reports.
    const char* CurrentEntryName() const;

private:
    static void LogUnreadable(const char* name, int result);
    bool ReadDirectory();

    std::unique_ptr<ZipFile> zip;
    std::vector<std::unique_ptr<PakEntry>> entries;  // sorted by name without regard to case
    int currentEntry = -1;
    std::string path;
};

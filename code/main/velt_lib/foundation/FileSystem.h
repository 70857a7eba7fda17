#pragma once
// The archives open for reading game data, in search order, and the install path where archives may
// also be found. Archives are opened by the search of DataFile::Open and stay open until Free.

#include <memory>
#include <string>
#include <vector>

#include "foundation/PakArchive.h"

class FileSystem {
public:
    static constexpr size_t kMaxPath = 259;

    FileSystem() = default;
    ~FileSystem() { Free(); }
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The install path: the settings value "CD" of Software\Corvane\Tarn, replaced by the word after
    // "-cd" on the command line.
    void ReadCdPath();
    const std::string& GetCdPath() const { return cdPath; }
    // An over-long path is refused (left empty) with a log line.
    void SetCdPath(const std::string& path);

    // Opens the archive and appends it to the search order; true also when it is open already.
    bool AddArchive(const char* path);
    PakArchive* FindArchive(const std::string& path) const;
    const std::vector<std::unique_ptr<PakArchive>>& GetArchives() const { return archives; }
    void Free();

    enum class Lookup { kFound, kMissing, kDamaged };
    // Looks the (normalised) game path up in the archives, opening the archives found along the path,
    // and decompresses a found entry into a block from AllocMemory that the caller frees with FreeMemory.
    Lookup LoadFromArchives(const std::string& gamePath, char** pBlock, int* size);

private:
    Lookup LoadFromOpenArchives(const std::string& gamePath, char** pBlock, int* size);
    // Opens the archive of the outermost folder of the path that has one; true when one was added.
    bool AddArchivesAlongPath(const std::string& gamePath);
    void AddVolumes(const std::string& folder);

    std::vector<std::unique_ptr<PakArchive>> archives;
    std::string cdPath;
};

extern FileSystem fileSystem;

/*
 * Finds game data inside archives and opens those archives on demand. LoadFromArchives searches
 * the open ones, and only when none has the entry does it look for an archive named after a folder
 * in the path, add it with its volumes and search again. The order of the archives list is the
 * search order, so what is added first wins. The CD path has to be set before a lookup can use the
 * CD folder.
 */
#include "foundation/FileSystem.h"

#include <cstdio>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/CommandLine.h"
#include "foundation/DataFile.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "platform/files/PathResolver.h"
#include "platform/registry/Registry.h"

FileSystem fileSystem;

namespace {

// The archive path without its extension, or empty when its file name has none.
std::string ArchiveFolder(const std::string& archivePath) {
    size_t dot = archivePath.rfind('.');
    size_t slash = archivePath.rfind('\\');
    // A dot before the last backslash belongs to a folder name. Both "data\maps.pak" and
    // "data\maps.p01" give "data\maps", so a volume answers to the same game paths as its base
    // archive.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return archivePath.substr(0, dot);
}

}  // namespace

void FileSystem::SetCdPath(const std::string& path) {
    if (path.size() > kMaxPath) {
        appLog->Printf("Install path ignored, it is longer than %zu characters\n", kMaxPath);
        cdPath.clear();
        return;
    }
    cdPath = path;
}

void FileSystem::ReadCdPath() {
    cdPath.clear();
    if (std::optional<RegistryKey> key = RegistryKey::Open("Software\\Corvane\\Tarn", true)) {
        std::string value;
        if (key->ReadString("CD", &value)) SetCdPath(value);
    }
    // Comes second so that the command line wins over the registry; an over-long word clears the
    // registry's path as well.
    if (const char* word = FindArgValue("-cd")) SetCdPath(word);
}

PakArchive* FileSystem::FindArchive(const std::string& path) const {
    for (const auto& archive : archives)
        if (CompareNoCase(archive->GetPath(), path) == 0) return archive.get();
    return nullptr;
}

bool FileSystem::AddArchive(const char* path) {
    if (!path) return false;
    if (FindArchive(path)) return true;
    if (std::strlen(path) > kMaxPath) {
        appLog->Printf("Archive path too long, not opened: %.64s...\n", path);
        return false;
    }
    auto archive = std::make_unique<PakArchive>();
    if (!archive->Open(path)) return false;
    archives.push_back(std::move(archive));
    return true;
}

void FileSystem::Free() { archives.clear(); }

FileSystem::Lookup FileSystem::LoadFromOpenArchives(const std::string& gamePath, char** pBlock, int* size) {
    for (const auto& archive : archives) {
        std::string entryName = gamePath;
        std::string folder = ArchiveFolder(archive->GetPath());
        // For "data\maps.pak", the path "data\maps\a.bin" becomes the entry "a.bin". The backslash
        // test keeps "data\maps2\a.bin" from matching; a path that does not match is looked up
        // whole.
        if (!folder.empty() && gamePath.size() > folder.size() && gamePath[folder.size()] == '\\' &&
            CompareNoCase(std::string_view(gamePath).substr(0, folder.size()), folder) == 0)
            entryName = gamePath.substr(folder.size() + 1);
        if (!archive->OpenEntry(entryName.c_str())) continue;

        uint32_t n = archive->EntrySize();
        char* block = static_cast<char*>(AllocMemory(n ? n : 1));  // an empty entry still opens
        int delivered = archive->Read(block, static_cast<int>(n));
        // The checksum verdict comes from CloseEntry, so the entry is closed before its data is
        // accepted.
        int closed = archive->CloseEntry();
        // Damaged data is never served as good data.
        if (delivered != static_cast<int>(n) || closed != ZipFile::kOk) {
            appLog->Printf("Archive %s: entry %s is damaged (%s)\n", archive->GetPath().c_str(),
                           archive->CurrentEntryName(),
                           closed == ZipFile::kCrcMismatch ? "checksum mismatch" : "data ends early");
            FreeMemory(block);
            // The search ends here: a damaged entry is not replaced by one of the same name in a
            // later archive.
            return Lookup::kDamaged;
        }
        *pBlock = block;
        *size = static_cast<int>(n);
        return Lookup::kFound;
    }
    return Lookup::kMissing;
}

void FileSystem::AddVolumes(const std::string& folder) {
    // Volumes go before their base archive, the highest number first, so later volumes win.
    for (int n = 9; n >= 1; --n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".p%02d", n);
        std::string volume = folder + suffix;
        // A missing number is skipped and does not end the search for volumes.
        if (FileExists(volume.c_str())) AddArchive(volume.c_str());
    }
}

bool FileSystem::AddArchivesAlongPath(const std::string& gamePath) {
    // Tries folders from the outermost inwards: "data\maps\a.bin" asks for "data.pak", then
    // "data\maps.pak". A path without a backslash has no candidates.
    for (size_t slash = gamePath.find('\\'); slash != std::string::npos; slash = gamePath.find('\\', slash + 1)) {
        std::string folder = gamePath.substr(0, slash);
        std::string candidate = folder + ".pak";
        if (FindArchive(candidate)) return false;  // the outermost archive is open: the file is in none
        if (FileExists(candidate.c_str())) {
            AddVolumes(folder);
            AddArchive(candidate.c_str());
            return true;
        }
        // An archive found on the CD is renamed to its game-folder name, which also lets the
        // FindArchive test above recognise it on later walks.
        if (!cdPath.empty()) {
            std::string onCd = cdPath + "\\" + candidate;
            if (FileExists(onCd.c_str())) {
                AddVolumes(folder);
                if (AddArchive(onCd.c_str())) {
                    // Entry names are derived from the name relative to the game folder.
                    if (PakArchive* archive = FindArchive(onCd)) archive->SetPath(candidate);
                }
                return true;
            }
        }
    }
    return false;
}

FileSystem::Lookup FileSystem::LoadFromArchives(const std::string& gamePath, char** pBlock, int* size) {
    Lookup result = LoadFromOpenArchives(gamePath, pBlock, size);
    // kDamaged returns here too, so only a missing entry leads to opening more archives.
    if (result != Lookup::kMissing) return result;
    if (!AddArchivesAlongPath(gamePath)) return Lookup::kMissing;
    return LoadFromOpenArchives(gamePath, pBlock, size);
}

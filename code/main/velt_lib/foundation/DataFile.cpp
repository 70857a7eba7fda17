/*
 * Opens game data by path, trying a loose file first and the archives second. DataFile::Open
 * cleans the path, lets FileStream look on the disk and, only when that fails for mode 'r', serves
 * an archive entry from memory. The entry's block lives until the next Close, which every Open
 * runs first.
 */
#include "foundation/DataFile.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "platform/files/PathResolver.h"

DataFile::DataFile(FileSystem* fileSystem_) : pFileSystem(fileSystem_) {}

DataFile::DataFile() : pFileSystem(&fileSystem) {}

DataFile::~DataFile() { DataFile::Close(); }

std::string NormaliseDataPath(const char* path) {
    std::string normalised;
    if (!path) return normalised;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' && (p == path || p[-1] == '\\')) continue;
        normalised += *p;
    }
    return normalised;
}

void DataFile::Open(const char* path, int mode) {
    std::string normalised = NormaliseDataPath(path);
    if (normalised.size() > kMaxPath) {
        // Close resets the error to kStreamClosed, so the failure code has to be set after it.
        Close();
        appLog->Printf("Path too long (%zu characters): %.64s...\n", normalised.size(), normalised.c_str());
        SetError(kStreamOpenFailed, normalised.c_str());
        return;
    }
    FileStream::Open(normalised.c_str(), mode);
    if (GetError() == kStreamOk || mode != 'r' || !pFileSystem) return;

    char* block = nullptr;
    int size = 0;
    if (pFileSystem->LoadFromArchives(normalised, &block, &size) == FileSystem::Lookup::kFound) {
        OpenMemory(block, size);
        // Set only after OpenMemory, whose Close call dispatches to DataFile::Close and would free
        // the new block if pBlock already held it.
        pBlock = block;
        return;
    }
    SetError(kStreamOpenFailed, normalised.c_str());
}

void DataFile::Close() {
    // The stream still points at the block until FileStream::Close forgets it.
    FileStream::Close();
    FreeMemory(pBlock);
    pBlock = nullptr;
}

bool FileExists(const char* path) {
    if (!path) return false;
    std::string real = pathResolver.Resolve(path);
    struct stat info;
    return ::stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(real.c_str(), R_OK) == 0;
}

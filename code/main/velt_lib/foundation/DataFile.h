#pragma once
// The stream every loader opens game data with: a loose file when there is one, else for reading an
// entry of the archives of a FileSystem, decompressed whole into memory that the stream owns.

#include "foundation/FileStream.h"

class FileSystem;

class DataFile : public FileStream {
public:
    static constexpr size_t kMaxPath = 259;

    explicit DataFile(FileSystem* fileSystem);
    DataFile();  // over the global fileSystem
    ~DataFile() override;

    // As FileStream::Open; mode 'r' (exactly) also searches the archives. A leading backslash and doubled
    // backslashes are dropped. Paths over 259 characters fail to open (error 25).
    void Open(const char* path, int mode) override;
    void Close() override;

private:
    FileSystem* pFileSystem;
    char* pBlock = nullptr;  // the archive entry being served
};

// The path with a leading backslash and every backslash after another one dropped.
std::string NormaliseDataPath(const char* path);

// True when the file can be opened for reading from the disk (archives are not searched).
bool FileExists(const char* path);

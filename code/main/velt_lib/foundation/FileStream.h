#pragma once
// A stream over a file (through a 16 KB buffer) or over a block of memory. File names are game paths,
// found through the path resolver.

#include <memory>

#include "foundation/DataStream.h"

class FileStream : public DataStream {
public:
    static constexpr int kBufferSize = 16384;

    FileStream() = default;
    ~FileStream() override;

    // Mode 'c'/'C' creates or truncates for writing, 'w'/'W' writes into an existing file, anything else
    // reads. GetError() is 0 on success, 25 on failure.
    virtual void Open(const char* name, int mode);
    // Serves size bytes of block for reading; the stream does not own the block. Null only closes.
    virtual void OpenMemory(const void* block, int size);
    // Writes into a new, empty file the caller opened for writing; the stream closes the descriptor.
    void OpenForWriting(int handle);

    void Close() override;
    void Read(void* dst, int n) override;
    void Write(const void* src, int n) override;
    void Flush() override;
    void Truncate() override;
    void Seek(int pos) override;
    int Tell() const override { return position; }
    int Size() const override { return size; }

    // 'r', 'w', or 0 while closed.
    int GetMode() const { return mode; }
    bool IsMemory() const { return memory != nullptr; }

private:
    void Adopt(int handle, int newMode, int fileSize);
    // Whole transfers at a file position; the number of bytes moved (short on end of file or error).
    int ReadAt(int pos, char* dst, int n);
    bool WriteAt(int pos, const char* src, int n);
    void FailRead(char* dst, int n);

    std::unique_ptr<char[]> buffer;  // null when it could not be had: the stream then works unbuffered
    int bufferStart = 0;
    int bufferCount = 0;  // reading: valid bytes; writing: bytes not yet in the file
    int position = 0;
    int size = 0;
    int mode = 0;
    int fd = -1;
    const char* memory = nullptr;
};

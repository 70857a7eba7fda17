#pragma once
// A stream that writes into a string it owns, for files made whole in memory before they are written out
// (a location's files are checked and installed together) and read back by their own readers.

#include <string>

#include "foundation/DataStream.h"

class StringStream : public DataStream {
public:
    StringStream() { error = kStreamOk; }
    void Close() override {}
    // Past the end the read delivers zeros and sets the error.
    void Read(void* dst, int n) override;
    void Write(const void* src, int n) override;
    void Flush() override {}
    void Truncate() override { bytes.resize(static_cast<size_t>(position)); }
    void Seek(int pos) override { position = pos < 0 ? 0 : pos; }
    int Tell() const override { return position; }
    int Size() const override { return static_cast<int>(bytes.size()); }

    std::string bytes;

private:
    int position = 0;
};

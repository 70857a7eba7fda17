#pragma once
// The engine's byte stream: a sticky error code instead of exceptions, and the text operations every
// loader uses (ReadLine, WriteText) built on the byte operations.

#include <cstddef>
#include <cstdint>

// Stream error codes; callers test GetError() after Open and, where they care, after reads.
enum StreamError : int {
    kStreamOk = 0,
    kStreamClosed = 20,
    kStreamReadError = 23,
    kStreamWriteError = 24,
    kStreamOpenFailed = 25,
};

class DataStream {
public:
    DataStream() = default;
    virtual ~DataStream() = default;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    virtual void Close() = 0;
    // The context (a file name) is not kept; it is there for streams that report their errors.
    virtual void SetError(int code, const char* context);
    // Makes a failed stream usable again; a closed stream stays closed.
    virtual void ClearError();
    // Transfer exactly n bytes or set the error; a failed read delivers n zero bytes.
    virtual void Read(void* dst, int n) = 0;
    virtual void Write(const void* src, int n) = 0;
    virtual void Flush() = 0;
    virtual void Truncate() = 0;
    virtual void Seek(int pos) = 0;
    virtual int Tell() const = 0;
    virtual int Size() const = 0;
    // The next line, its line feed kept when it fits (CR LF becomes LF), at most max - 1 characters;
    // the rest of a longer line is skipped. Null when no data remains or max is below 2.
    virtual char* ReadLine(char* buf, int max);
    // Writes text with every line feed turned into CR LF.
    virtual void WriteText(const char* text);
    // After ReadLine(buf, max) from lineStart returned a line of length characters: true when the line was
    // cut and part of its text dropped (not merely its line feed), so that a reader can say where.
    bool LineWasCut(int lineStart, size_t length, int max);
    // Copies n bytes from src in 16 KB chunks; a failed source read copies zeros.
    virtual void CopyFrom(DataStream* src, unsigned n);

    int GetError() const { return error; }

    // Little-endian fields of the engine's binary files, read and written one by one.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    float ReadF32();
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteI16(int16_t value) { WriteU16(static_cast<uint16_t>(value)); }
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteF32(float value);

protected:
    int error = kStreamClosed;
};

#pragma once
// The log: text lines to the debugger output (stderr here) and, when opened on a file, to that file.

#include <mutex>
#include <string>
#include <string_view>

class Log {
public:
    virtual ~Log() = default;
    virtual void Open(const char* path, char mode, bool keepOpen);
    virtual void Close();
    virtual void Flush();
    virtual void Write(const char* text);
    // Formats into at most 1023 characters; adds no line end of its own.
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

class FileLog : public Log {
public:
    FileLog() = default;
    ~FileLog() override;

    void Open(const char* path, char mode, bool keepOpen) override;
    void Close() override;
    void Flush() override;
    void Write(const char* text) override;

    bool IsEnabled() const { return enabled; }

    // Where the debugger-output copy of each line goes; null silences it (tests).
    void SetDebugOutput(std::FILE* stream) { debugOutput = stream; }

private:
    void CloseLocked();

    std::string path;  // set when the file is reopened for every write
    bool enabled = false;
    int file = -1;
    std::FILE* debugOutput = stderr;
    std::mutex lock;
};

extern Log* appLog;

// For a cause met again and again (a missing file asked for every frame, a file that holds itself): true the
// first time the key comes in this run, so that its log line is written once, not once per meeting.
bool FirstReport(std::string_view key);
FileLog& GetFileLog();

/*
 * Writes log text to a debug stream and, once opened on a path, to a file as well. The base class
 * formats in Printf and hands the text to the virtual Write, whose base version discards it;
 * FileLog overrides that with the real output. FileLog guards its file state with one mutex and
 * either keeps the descriptor open or remembers the path and reopens it for each write. Nothing is
 * written until Open has been called, and Close stops output again.
 */
#include "foundation/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

#include "foundation/Exception.h"

void Log::Open(const char*, char, bool) {}
void Log::Close() {}
void Log::Flush() {}
void Log::Write(const char*) {}

void Log::Printf(const char* format, ...) {
    // A null format leaves this buffer empty, and Write is still called with the empty text.
    char text[Exception::kMaxText + 1] = {};
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        text[Exception::kMaxText] = '\0';
    }
    Write(text);
}

FileLog::~FileLog() { CloseLocked(); }

namespace {

constexpr size_t kMaxPath = 259;

void WriteAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;  // write errors are ignored
        text += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

void FileLog::Open(const char* newPath, char mode, bool keepOpen) {
    // Close takes the same non-recursive mutex, so it has to run before the guard below or the
    // thread would lock itself out.
    Close();
    std::lock_guard<std::mutex> guard(lock);
    if (newPath && *newPath) {
        // Append mode does not create the file: a missing one stays missing. Any other mode
        // creates it or empties it.
        if (mode == 'a' || mode == 'A')
            file = ::open(newPath, O_WRONLY | O_APPEND | O_CLOEXEC);
        else
            file = ::open(newPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The file was opened only to create or empty it. From here on the path is kept and Write
        // reopens it each time.
        if (!keepOpen) {
            if (file >= 0) {
                ::fsync(file);
                ::close(file);
                file = -1;
            }
            path.assign(newPath, std::min(std::strlen(newPath), kMaxPath));
        }
    }
    // Set even without a path or when opening failed, so the debug stream still receives the text.
    enabled = true;
}

// Takes no lock itself: Close holds it, and the destructor runs when no other user may remain.
void FileLog::CloseLocked() {
    if (file >= 0) {
        ::fsync(file);
        ::close(file);
    }
    file = -1;
    path.clear();
    enabled = false;
}

void FileLog::Close() {
    std::lock_guard<std::mutex> guard(lock);
    CloseLocked();
}

void FileLog::Flush() {
    std::lock_guard<std::mutex> guard(lock);
    if (file >= 0) ::fsync(file);
}

void FileLog::Write(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> guard(lock);
    if (!enabled) return;
    if (debugOutput) {
        std::fputs(text, debugOutput);
        std::fflush(debugOutput);
    }
    if (file >= 0) {
        WriteAll(file, text);
    } else if (!path.empty()) {
        // Opened without O_CREAT, so if the file has been removed since Open the text is dropped
        // from the file output.
        int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            WriteAll(fd, text);
            ::fsync(fd);
            ::close(fd);
        }
    }
}

namespace {
FileLog fileLog;
}

FileLog& GetFileLog() { return fileLog; }

// Constant-initialised, so code running during static construction can already reach the log.
Log* appLog = &fileLog;

bool FirstReport(std::string_view key) {
    // Bounded: past the bound the keys start over, so a run that meets endless causes repeats some lines
    // rather than growing without end.
    constexpr size_t kMaxKeys = 4096;
    static std::mutex lock;
    static std::unordered_set<std::string> reported;
    const std::lock_guard<std::mutex> guard(lock);
    if (reported.size() >= kMaxKeys) reported.clear();
    // emplace reports whether the key was newly inserted, which is exactly the first-time answer.
    return reported.emplace(key).second;
}

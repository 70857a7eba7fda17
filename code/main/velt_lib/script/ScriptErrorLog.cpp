/*
 * Appends script errors to a log file that is opened and closed again for each write. A new
 * message is first compared with the last one written: a repeat only raises a counter, while a
 * different one opens the file, trims it if it has grown too large, writes the pending count and
 * then the entry. Appending and flushing share that counter and last message.
 */
#include "script/ScriptErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "foundation/DataStream.h"
#include "foundation/GameFileWriter.h"

namespace {

const char* const kLogName = "script_error.log";
const char* const kEntryStart = "----------------------------------------------------------------\n";

// The error last written and how often it came again since; one log for the program.
struct Repeats {
    std::string last;
    long count = 0;
} repeats;
uint64_t entriesGiven = 0;

// Once fdopen succeeds, fclose on the result closes the handle too; when it fails, the handle is
// closed here.
std::FILE* OpenLog(std::string* openedPath) {
    int handle = AppendGameFile(kLogName, openedPath);
    std::FILE* file = handle < 0 ? nullptr : ::fdopen(handle, "a");
    if (handle >= 0 && !file) ::close(handle);
    return file;
}

// Keeps the last half of the file, from the first entry that starts in it; written aside and renamed
// over the file, so a failure leaves the old file whole.
void KeepLastPart(const std::string& path) {
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // With 1,048,600 bytes the search starts at 524,312, so no entry is cut in the middle.
    size_t start = text.find(kEntryStart, text.size() - std::min<size_t>(text.size(), kMaxScriptErrorLog / 2));
    if (start == std::string::npos) start = text.size();
    ReplaceGameFile(kLogName, [&](DataStream* stream) {
        static const char kCut[] = "(older entries removed)\n";
        stream->Write(kCut, sizeof kCut - 1);
        stream->Write(text.data() + start, static_cast<int>(text.size() - start));
        return true;
    });
}

void WriteRepeats(std::FILE* file) {
    if (repeats.count > 0) std::fprintf(file, "(repeated %ld more times)\n", repeats.count);
    repeats.count = 0;
}

}  // namespace

uint64_t ScriptErrorLogEntries() { return entriesGiven; }

bool AppendScriptErrorLog(const char* message) {
    ++entriesGiven;
    if (!message) message = "";
    // An empty last message means none is remembered, so empty messages are written each time.
    if (!repeats.last.empty() && repeats.last == message) {
        ++repeats.count;
        return true;
    }
    std::string path;
    std::FILE* file = OpenLog(&path);
    if (!file) return false;
    std::error_code error;
    if (std::filesystem::file_size(path, error) >= kMaxScriptErrorLog) {
        // Closed first: after the rename an open handle would still write to the old file.
        std::fclose(file);
        KeepLastPart(path);
        if (!(file = OpenLog(&path))) return false;
    }
    WriteRepeats(file);
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    std::fputs(kEntryStart, file);
    // Months count from 0 and years from 1900, so 2025 is held as 125 and printed as 25.
    std::fprintf(file, "Date: %02d/%02d/%02d Time: %02d:%02d:%02d\n", local.tm_mon + 1, local.tm_mday,
                 local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    std::fputs(message, file);
    repeats.last = message;
    return std::fclose(file) == 0;
}

void FlushScriptErrorLog() {
    if (repeats.count > 0) {
        std::string path;
        if (std::FILE* file = OpenLog(&path)) {
            WriteRepeats(file);
            std::fclose(file);
        }
    }
    repeats = {};
}

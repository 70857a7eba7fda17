#include "foundation/Parcon.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/Utf8.h"
#include "foundation/DataFile.h"
#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Tokenizer.h"

const char kParconFileNotFound[] =
    "B\xB3\xB9"
    "d w Parcon: Nie mog\xEA znale\x9F\xE6 pliku %s!";
const char kParconIncludesTooDeep[] =
    "B\xB3\xB9"
    "d w Parcon: Przy do\xB3\xB9"
    "czaniu plik\xF3w maksymalna liczba zag\xB3"
    "ebie\xF1 to %d!";
const char kParconMissingData[] =
    "B\xB3\xB9"
    "d w Parcon: Spodziewa\xB3"
    "em si\xEA wi\xEAkszej ilo\x9C"
    "ci danych! Ostatnio wczytane:\n\n"
    "Plik: %s\nWarto\x9C\xE6: %s\nNazwa listy: %s";
const char kParconUnnamedList[] = "bez nazwy";
const char kParconTooManyIncludes[] =
    "Parcon error: the includes of %s bring in more than %d files or %d MB; stopped at %s";

namespace {

// Unicode of the bytes 0x80..0xFF; the five bytes the code page leaves open keep their own value, as Windows
// maps them.
const char16_t kWindows1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsBracket(unsigned char c) { return c == '(' || c == ')' || c == '[' || c == ']'; }

bool IsToken(const char* token, size_t length, char c) { return length == 1 && token[0] == c; }

std::unique_ptr<DataStream> OpenDataFile(const char* name) {
    auto file = std::make_unique<DataFile>();
    file->Open(name, 'r');
    if (file->GetError() != 0) return nullptr;
    return file;
}

}  // namespace

Parcon::FileOpener MemoryFileOpener(const std::map<std::string, std::string>* files) {
    return [files](const char* name) -> std::unique_ptr<DataStream> {
        auto it = files->find(name);
        if (it == files->end()) return nullptr;
        auto stream = std::make_unique<FileStream>();
        stream->OpenMemory(it->second.data(), static_cast<int>(it->second.size()));
        return stream;
    };
}

std::string Windows1250ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        AppendUtf8(out, *p < 0x80 ? *p : static_cast<uint16_t>(kWindows1250[*p - 0x80]));
    }
    return out;
}

// One level of the include stack; its buffers are made once per Parcon, so parsing never allocates per line.
struct Parcon::Include {
    std::unique_ptr<DataStream> file;
    const char* name = nullptr;  // a copy that outlives the level, for the nodes' source files
    // Left uninitialised: PushFile starts the line, and a token is written before it is read.
    char line[kLineBufferSize];
    char token[kLineBufferSize];  // a quoted string after unescaping; words are read in place
    int position = 0;
    int lineNumber = 0;    // of the line in the buffer, for the log
    bool lineCut = false;  // the line in the buffer lost its end
};

Parcon::Parcon() : Parcon(OpenDataFile) {}

Parcon::Parcon(FileOpener opener_) : opener(std::move(opener_)), levels(new Include[kMaxIncludeDepth + 1]) {}

Parcon::~Parcon() = default;

void Parcon::Reset() {
    while (PopFile()) {}
    root = nullptr;
    openAtEnd = 0;
    currentFile = nullptr;
    includedFiles = 0;
    includedBytes = 0;
    arena.release();
}

const char* Parcon::CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(arena.allocate(length + 1, 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

bool Parcon::Parse(const char* fileName, bool reportMissing) {
    Reset();
    if (!fileName) fileName = "";
    if (!PushFile(fileName)) {
        if (reportMissing) Fatal(Windows1250ToUtf8(kParconFileNotFound).c_str(), fileName);
        return false;
    }
    ParseTree();
    return true;
}

bool Parcon::PushFile(const char* name) {
    if (depth + 1 > kMaxIncludeDepth) Fatal(Windows1250ToUtf8(kParconIncludesTooDeep).c_str(), kMaxIncludeDepth);
    const size_t length = std::strlen(name);
    if (length > kMaxFileName) {
        // Cutting the name would open some other file; such a name cannot be opened at all.
        appLog->Printf("Parcon: file name of %zu characters refused (at most %zu)\n", length, kMaxFileName);
        return false;
    }
    std::unique_ptr<DataStream> file = opener ? opener(name) : nullptr;
    if (!file) return false;
    if (depth >= 0) {
        includedBytes += std::max(file->Size(), 0);
        if (++includedFiles > kMaxIncludedFiles || includedBytes > kMaxIncludedBytes)
            Fatal(kParconTooManyIncludes, levels[0].name, kMaxIncludedFiles, static_cast<int>(kMaxIncludedBytes >> 20),
                  name);
    }

    Include& level = levels[++depth];
    level.file = std::move(file);
    level.name = CopyText(name, length);
    level.line[0] = '\n';  // the first token reads a line
    level.line[1] = '\0';
    level.position = 0;
    level.lineNumber = 0;
    level.lineCut = false;
    currentFile = level.name;
    return true;
}

bool Parcon::PopFile() {
    if (depth >= 0) {
        levels[depth].file.reset();
        --depth;
        if (depth >= 0) currentFile = levels[depth].name;
    }
    return depth >= 0;
}

bool Parcon::ReadNextLine(Include& level) {
    StopIfQuitting();
    DataStream& file = *level.file;
    const int lineStart = file.Tell();
    if (!file.ReadLine(level.line, kLineLimit)) {
        level.line[0] = '\0';
        level.position = 0;
        level.lineCut = false;
        return false;
    }
    ++level.lineNumber;
    lineStarted = true;
    level.lineCut = file.LineWasCut(lineStart, std::strlen(level.line), kLineLimit);
    if (level.lineCut)
        appLog->Printf("Parcon: line %d of \"%s\" is longer than %d characters; the rest of it is left out\n",
                       level.lineNumber, level.name, kLineLimit - 1);
    return true;
}

bool Parcon::NextToken() {
    if (depth < 0) return false;
    Include& level = levels[depth];
    const unsigned char* line = reinterpret_cast<const unsigned char*>(level.line);
    int position = level.position;
    for (;;) {
        const unsigned char c = line[position];
        if (c == '\n' || c == 0 || c == '#') {
            if (!ReadNextLine(level)) return false;
            position = 0;
        } else if (IsBlank(c)) {
            ++position;
        } else {
            break;
        }
    }

    const int start = position;
    if (IsBracket(line[position])) {
        ++position;
        token = level.line + start;
        tokenLength = 1;
    } else if (line[position] == '"') {
        ++position;
        size_t length = 0;
        while (line[position] != 0 && line[position] != '"') {
            if (line[position] == '\\' && line[position + 1] == '"') {
                level.token[length++] = '"';
                position += 2;
            } else {
                level.token[length++] = static_cast<char>(line[position++]);
            }
        }
        if (line[position] == '"') ++position;
        token = level.token;
        tokenLength = length;
    } else {
        while (line[position] != 0 && !IsBlank(line[position]) && !IsBracket(line[position])) ++position;
        token = level.line + start;
        tokenLength = static_cast<size_t>(position - start);
    }
    level.position = position;
    return true;
}

void Parcon::ParseTree() {
    // An explicit stack instead of recursion: nesting depth is bounded by nothing but the file's size. The
    // elements of every open list wait in one scratch array, innermost list last; a list that ends gets its
    // elements copied into the arena at their final count.
    constexpr size_t kNoParent = SIZE_MAX;
    struct Open {
        ParconList* list;
        size_t first;  // the list's first element in scratch
        size_t node;   // the list's own node in its parent's elements in scratch, kNoParent for the root
    };
    std::vector<Open> open;
    std::vector<ParconNode> scratch;
    scratch.reserve(256);

    auto newList = [&]() { return new (arena.allocate(sizeof(ParconList), alignof(ParconList))) ParconList(); };
    auto closeList = [&]() {
        const Open done = open.back();
        open.pop_back();
        const size_t count = scratch.size() - done.first;
        if (count != 0) {
            void* block = arena.allocate(count * sizeof(ParconNode), alignof(ParconNode));
            ParconNode* nodes = static_cast<ParconNode*>(block);
            std::uninitialized_copy(scratch.begin() + static_cast<std::ptrdiff_t>(done.first), scratch.end(), nodes);
            done.list->elements = nodes;
            done.list->count = static_cast<int32_t>(count);
        }
        done.list->sourceFile = currentFile;
        scratch.resize(done.first);
        if (done.node != kNoParent) scratch[done.node].sourceFile = currentFile;
    };

    ParconList* top = newList();
    open.push_back({top, 0, kNoParent});
    scratch.push_back({kParconAtom, nullptr, CopyText("__root__", 8), currentFile});

    // A cut line lost the brackets that closed what it opened: the lists it left open end with it, so the
    // entries after it are not swallowed by them. cutDepth: the lists open before the cut line, 0 for none;
    // cutLevel: the include level of its file (a file it includes reads on inside the line).
    size_t cutDepth = 0;
    int cutLevel = -1;
    auto endCutLine = [&]() {
        if (cutDepth == 0 || depth > cutLevel) return;
        while (open.size() > cutDepth) closeList();
        cutDepth = 0;
        cutLevel = -1;
    };

    for (;;) {
        lineStarted = false;
        if (!NextToken()) {
            endCutLine();
            if (!PopFile()) {
                // The end of input ends every list still open.
                openAtEnd = static_cast<int>(open.size()) - 1;
                while (!open.empty()) closeList();
                root = top;
                return;
            }
            continue;
        }
        if (lineStarted) {
            endCutLine();
            if (cutDepth == 0 && levels[depth].lineCut) {
                cutDepth = open.size();
                cutLevel = depth;
            }
        }
        const char* text = token;
        const size_t length = tokenLength;

        if (length >= 2 && text[0] == '<' && text[length - 1] == '>') {
            if (length > 3 && text[1] == '<' && text[length - 2] == '>') {
                const std::string name(text + 2, length - 4);
                PushFile(name.c_str());
            } else {
                const std::string name(text + 1, length - 2);
                if (!PushFile(name.c_str())) Fatal(Windows1250ToUtf8(kParconFileNotFound).c_str(), name.c_str());
            }
            continue;
        }

        if (IsToken(text, length, ')') || IsToken(text, length, ']')) {
            if (open.size() == 1) {
                // A closing bracket at the top level ends the file; the rest is not read.
                closeList();
                root = top;
                return;
            }
            closeList();
            continue;
        }

        if (IsToken(text, length, '(') || IsToken(text, length, '[')) {
            ParconList* child = newList();
            scratch.push_back({kParconList, child, nullptr, currentFile});
            open.push_back({child, scratch.size(), scratch.size() - 1});
            if (text[0] == '[') scratch.push_back({kParconAtom, nullptr, nullptr, currentFile});
            continue;
        }

        scratch.push_back({kParconAtom, nullptr, CopyText(text, length), currentFile});
    }
}

// ---- ParconCursor

float ParconCursor::NextFloatOr(float absent) { return HasNext() ? NextFloat(false, 0) : absent; }

int32_t ParconCursor::NextIntOr(int32_t absent) { return HasNext() ? NextInt(false, 0) : absent; }

bool ParconCursor::IsInt() const {
    const ParconNode* node = At(index);
    if (!node || node->type != kParconAtom || !node->text) return false;
    for (const char* p = node->text; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

bool ParconCursor::IsNumber() const {
    const ParconNode* node = At(index);
    if (!node || node->type != kParconAtom || !node->text) return false;
    int points = 0;
    for (const char* p = node->text; *p; ++p) {
        if (*p == '.') {
            if (++points > 1) return false;
        } else if (*p < '0' || *p > '9') {
            return false;
        }
    }
    return true;
}

void ParconCursor::ReportMissingData() const {
    // The element read last names the file; an empty list "()" has none, so the list itself does.
    const ParconNode* last = At(index);
    const char* file = last && last->sourceFile ? last->sourceFile : (list && list->sourceFile ? list->sourceFile : "");
    const char* value = last && last->type == kParconAtom && last->text ? last->text : "(null)";
    const char* name = ListName();
    Fatal(Windows1250ToUtf8(kParconMissingData).c_str(), file, value,
          name ? name : Windows1250ToUtf8(kParconUnnamedList).c_str());
}

Vector3 ReadParconVector(ParconCursor& values) {
    Vector3 v;
    v.x = values.NextFloat(true, 0);
    v.y = values.NextFloat(true, 0);
    v.z = values.NextFloat(true, 0);
    return v;
}

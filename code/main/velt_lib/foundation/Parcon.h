#pragma once
// Parcon: the parser of the engine's common text-configuration format (nested lists of words and quoted
// strings with comments and file includes), and the cursor loaders read its tree with.
//
//   file:    items until the end of input
//   item:    atom | "(" items ")" (a list named by its first item) | "[" items "]" (an unnamed list) | include
//   include: "<name>" (the file must exist) or "<<name>>" (skipped when it does not); its items stand in place
//            of the token, continuing the current list. Includes nest at most 5 deep below the main file,
//            and one parse takes at most kMaxIncludedFiles files and kMaxIncludedBytes bytes through them.
// Brackets need not match: ")" and "]" both end the open list, the end of input ends every open list, and a
// closing bracket at the top level ends the file. "#" where a token would begin comments out the rest of the
// line. A quoted string runs to the next double quote on its line (\" stands for one) or to the end of the
// line, line feed included. Quoted strings and words are the same kind of token. A line keeps at most
// kLineLimit - 1 characters: the log names a line that was cut, and the lists opened on it that are still
// open when it ends are closed there, as the lost text would have closed them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "base/NamedRows.h"
#include "foundation/Paths.h"
#include "foundation/Tokenizer.h"

class DataStream;
struct ParconList;

enum ParconNodeType : int32_t {
    kParconList = 1,
    kParconAtom = 2,
};

struct ParconNode {
    int32_t type = kParconAtom;
    const ParconList* list = nullptr;  // a list node's elements
    const char* text = nullptr;        // an atom's text; null for the name element of a "[" list
    // For messages: for an atom the file it was read from, for a list the file in which the list ended.
    const char* sourceFile = nullptr;
};

// Element 0 is the list's name element: the first item written in a "(" list, a text-less atom in a "[" list,
// "__root__" in the root list. A list written "()" has no elements at all.
struct ParconList {
    const ParconNode* elements = nullptr;  // count nodes, kept with the tree's texts
    int32_t count = 0;
    const char* sourceFile = nullptr;  // the file in which the list ended, for messages about an empty list

    int Count() const { return count; }
    const ParconNode& operator[](int i) const { return elements[i]; }
};

class Parcon {
public:
    static constexpr int kMaxIncludeDepth = 5;   // include levels below the main file
    static constexpr size_t kMaxFileName = 127;  // longer names are refused, never cut to another file's name
    static constexpr int kLineBufferSize = 1024;
    static constexpr int kLineLimit = 1020;  // a line keeps at most 1019 characters, its line feed included
    // What the includes of one parse may bring in, all levels together: a few small files that each include
    // the next many times would otherwise make millions of entries (and a self-include nothing but time).
    static constexpr int kMaxIncludedFiles = 4096;
    static constexpr int64_t kMaxIncludedBytes = int64_t{16} << 20;

    // Opens a file the parse reads (the main file and its includes) for reading; null when it cannot.
    using FileOpener = std::function<std::unique_ptr<DataStream>(const char* name)>;

    // Files come from the game's data through DataFile (loose or from the archives).
    Parcon();
    explicit Parcon(FileOpener opener);
    ~Parcon();
    Parcon(const Parcon&) = delete;
    Parcon& operator=(const Parcon&) = delete;

    // Reads the file and builds root. A missing file is fatal with reportMissing, else the answer is false
    // and root stays null. Also fatal: a missing required include, includes nested too deep or bringing in
    // more than the limits. A quit signal stops the parse with the quit exception.
    bool Parse(const char* fileName, bool reportMissing);

    // The tree of the last Parse; it and every text in it live as long as the Parcon.
    const ParconList* root = nullptr;
    // How many lists of the last Parse were still open when the input ended (the root not counted): 0 when
    // every list was closed by its bracket. A file written whole closes them all; one cut short does not.
    int openAtEnd = 0;

private:
    struct Include;

    bool PushFile(const char* name);
    bool PopFile();
    bool NextToken();
    bool ReadNextLine(Include& level);
    void ParseTree();
    const char* CopyText(const char* text, size_t length);
    void Reset();

    FileOpener opener;
    std::unique_ptr<Include[]> levels;  // the main file and its nested includes, made once
    int depth = -1;                     // innermost open level, -1 when none
    const char* currentFile = nullptr;  // name of the innermost file, kept after the last closes
    const char* token = nullptr;        // the token NextToken found and its length
    size_t tokenLength = 0;
    bool lineStarted = false;  // NextToken read a new line for the token it found
    int includedFiles = 0;     // what the includes of this parse have brought in
    int64_t includedBytes = 0;
    std::pmr::monotonic_buffer_resource arena;  // the tree: lists, their nodes, texts and file names
};

// A reading position in one list: the element read last, 0 (the name element) at the start. A plain value;
// loaders make one per list they walk. A null list reads as an empty one.
class ParconCursor {
public:
    explicit ParconCursor(const ParconList* list_) : list(list_) {}

    // Moves to the next element; false (staying put) at the end of the list. These few are inline: readers of
    // large files call them for every element.
    bool Next() {
        if (!list || index + 1 >= list->count) return false;
        ++index;
        return true;
    }
    bool IsList() const {
        const ParconNode* node = At(index);
        return node && node->type == kParconList;
    }
    // null when the element is not a list
    const ParconList* GetList() const {
        const ParconNode* node = At(index);
        return node && node->type == kParconList ? node->list : nullptr;
    }
    // The text of element 0; null for a "[" list, an empty list and a list named by a list.
    const char* ListName() const {
        const ParconNode* node = At(0);
        return node && node->type == kParconAtom ? node->text : nullptr;
    }
    // An element follows and it is an atom.
    bool HasNextValue() const {
        const ParconNode* node = At(index + 1);
        return node && node->type == kParconAtom;
    }
    bool IsInt() const;     // an atom of decimal digits only (an empty text counts)
    bool IsNumber() const;  // an atom of decimal digits with at most one "." (an empty text counts)
    // An element follows, of any kind.
    bool HasNext() const { return list && index + 1 < list->Count(); }

    // Each moves to the next element and answers its value: an atom's text, or the number at its start read
    // in the "C" locale; a list gives defaultValue (the cursor has moved past it). At the end of the list an
    // optional value is defaultValue (the cursor stays); a required one is fatal, naming the file, the value
    // read last and the list.
    // Inline too: a saved game's records read tens of thousands of values.
    const char* NextString(bool required, const char* defaultValue) {
        const ParconNode* node = Advance(required);
        return node && node->type == kParconAtom && node->text ? node->text : defaultValue;
    }
    float NextFloat(bool required, float defaultValue) {
        const ParconNode* node = Advance(required);
        if (!node || node->type != kParconAtom) return defaultValue;
        double value = 0.0;
        if (!node->text || !ShortDecimalToDouble(node->text, value)) value = TextToDouble(node->text);
        return static_cast<float>(value);
    }
    int32_t NextInt(bool required, int32_t defaultValue) {
        const ParconNode* node = Advance(required);
        return node && node->type == kParconAtom ? TextToInt(node->text) : defaultValue;
    }
    // The second of a pair that may be left out ("(value 10)" or "(value 10 20)"): an absent element gives
    // absent (the cursor stays); one present but no number gives 0.
    float NextFloatOr(float absent);
    int32_t NextIntOr(int32_t absent);

    const ParconList* list;
    int index = 0;

private:
    const ParconNode* At(int i) const { return list && i >= 0 && i < list->count ? &list->elements[i] : nullptr; }
    // The next element, moved to; at the end of the list null, or fatal when the value is required.
    const ParconNode* Advance(bool required) {
        if (list && index + 1 < list->count) return &list->elements[++index];
        if (required) ReportMissingData();
        return nullptr;
    }
    [[noreturn]] void ReportMissingData() const;
};

// Three required numbers: x, y and z.
Vector3 ReadParconVector(ParconCursor& values);

// One key of a definition file and what reads its values into the target: a loader's keys are a table of
// these, one row a key, that a new key joins by one more row.
template <class Target>
struct ParconKey {
    const char* name;  // compared exactly
    void (*read)(Target& target, ParconCursor& values);
};

// The row of keys named key; null when none is (or key is null).
template <class Target, size_t N>
const ParconKey<Target>* FindParconKey(const ParconKey<Target> (&keys)[N], const char* key) {
    return FindNamedRow(keys, key);
}

// Reads key's values into target by its row of keys; false when no row is named key (the values untouched).
template <class Target, size_t N>
bool ReadParconKey(const ParconKey<Target> (&keys)[N], Target& target, const char* key, ParconCursor& values) {
    const ParconKey<Target>* row = FindParconKey(keys, key);
    if (!row) return false;
    row->read(target, values);
    return true;
}

// Whether every row of keys has a name of its own: a second row of one name would never be reached.
template <class Target, size_t N>
constexpr bool ParconKeysUnique(const ParconKey<Target> (&keys)[N]) {
    return NamedRowsUnique(keys);
}

// An opener serving files held in memory, by exact name (parsing generated text, tests, tools); files must
// outlive every Parcon that uses the opener.
Parcon::FileOpener MemoryFileOpener(const std::map<std::string, std::string>* files);

// The parser's messages as the engine's own fonts show them: Windows-1250 bytes, printf formats.
extern const char kParconFileNotFound[];     // %s the file name
extern const char kParconIncludesTooDeep[];  // %d the limit
extern const char kParconMissingData[];      // %s file, %s value, %s list name
extern const char kParconUnnamedList[];
extern const char kParconTooManyIncludes[];  // %s the main file, %d files, %d MB, %s the include refused

// Windows-1250 text as UTF-8, for the terminal, the log and message boxes.
std::string Windows1250ToUtf8(const char* text);

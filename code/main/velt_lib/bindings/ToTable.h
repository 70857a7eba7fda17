#pragma once
// The TO table: numbers the scripts file under texts and find again by text (TOAdd, TOSort, TOFind). It
// holds at most 100000 entries, grows as they come and keeps them for the whole run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptHost.h"

class ToTable {
public:
    static constexpr int kMaxEntries = 100000;

    // Appends the entry; a full table ignores it.
    void Add(int32_t number, std::string_view text);
    // Orders the entries by text, the letters A to Z folded to lower case, byte by byte.
    void Sort();
    // The number of an entry with that text (same comparison), by binary search: meaningful after Sort and
    // before the next Add.
    std::optional<int32_t> Find(std::string_view text) const;
    int Count() const { return static_cast<int>(entries.size()); }
    // Empties the table (tests; the game never does).
    void Clear() { entries.clear(); }

private:
    struct Entry {
        std::string text;
        int32_t number = 0;
    };
    std::vector<Entry> entries;
};

extern ToTable toTable;

// TOAdd, TOSort, TOFind.
std::span<const ScriptFunctionDef> ToTableBindingFunctions();

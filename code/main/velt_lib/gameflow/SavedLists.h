#pragma once
// What the owners of a saved game's sections share: lists kept sorted by name (any case) and the reading of
// a section's entries of one key.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"

// Inserts the entry after those of a name sorting before or equal to its own (any case).
template <class Entry>
void InsertByName(std::vector<Entry>& list, Entry entry) {
    auto at = std::upper_bound(list.begin(), list.end(), entry,
                               [](const Entry& a, const Entry& b) { return CompareNoCase(a.name, b.name) < 0; });
    list.insert(at, std::move(entry));
}

// The entries of a section's list given again add to those of the lists before.
template <class Entry>
void AppendEntries(std::vector<Entry>& list, std::vector<Entry> more) {
    list.insert(list.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The entry of that name (any case) in a list sorted by name, or null.
template <class Entry>
const Entry* FindByName(const std::vector<Entry>& list, const std::string& name) {
    auto at = std::lower_bound(list.begin(), list.end(), name, [](const Entry& entry, const std::string& key) {
        return CompareNoCase(entry.name, key) < 0;
    });
    return at != list.end() && EqualNoCase(at->name, name) ? &*at : nullptr;
}

// The log line of a saved entry (its key and name) the load leaves out, and why.
void LogSavedEntryLeftOut(const char* entryKey, const std::string& name, const char* why);

// Hands each list named entryKey among the values of list to read.
template <class Read>
void ReadEntries(ParconCursor& list, const char* entryKey, Read read) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (key && std::strcmp(key, entryKey) == 0) read(item);
    }
}

// A section of named entries with their flags (a quest's five, a dialog's three), kept sorted by name as the
// names read back. A flag is written 0 or 1: an entry with any other flag is damaged, and left out with a line
// in the log (its quest or dialog starts afresh) rather than read as marks the game never gave.
template <size_t FlagCount, class Entry, class Make>
std::vector<Entry> ReadFlaggedEntries(ParconCursor& list, const char* entryKey, Make make) {
    std::vector<Entry> entries;
    ReadEntries(list, entryKey, [&](ParconCursor& item) {
        std::string entryName = ParconTextAsReadBack(item.NextString(true, ""));
        bool flags[FlagCount] = {};
        bool whole = true;
        for (bool& flag : flags) {
            const char* text = item.NextString(true, "");
            whole = whole && (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0);
            flag = std::strcmp(text, "1") == 0;
        }
        if (whole)
            InsertByName(entries, make(std::move(entryName), flags));
        else
            LogSavedEntryLeftOut(entryKey, entryName, "a mark that is neither 0 nor 1");
    });
    return entries;
}

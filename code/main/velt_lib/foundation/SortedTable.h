#pragma once
// Tables kept sorted by name, filled from files that may hold many entries: a whole file's entries go
// in with one sort and one merge, where inserting them one by one would move the table's tail each time.

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

// Adds every element of added to table (sorted by before, no two equal), as adding them one by one in
// their order would: of equal elements the last added wins, and it replaces the table's own.
template <typename T, typename Before>
void MergeIntoSorted(std::vector<T>& table, std::vector<T> added, Before before) {
    // Equal elements keep their order, so the last of each run is the one that wins.
    std::stable_sort(added.begin(), added.end(), before);
    std::vector<T> merged;
    merged.reserve(table.size() + added.size());
    auto old = table.begin();
    for (auto it = added.begin(); it != added.end(); ++it) {
        if (std::next(it) != added.end() && !before(*it, *std::next(it))) continue;
        for (; old != table.end() && before(*old, *it); ++old) merged.push_back(std::move(*old));
        if (old != table.end() && !before(*it, *old)) ++old;  // replaced
        merged.push_back(std::move(*it));
    }
    for (; old != table.end(); ++old) merged.push_back(std::move(*old));
    table = std::move(merged);
}

#pragma once
// Tables of rows picked by name, as a reader keeps its keys: one row a key, each row a struct whose `name`
// member names it, so that a new key joins by one more row.

#include <cstddef>
#include <cstring>
#include <string_view>

// The row named name; null when none is (or name is null). Names compare exactly.
template <class Row, size_t N>
const Row* FindNamedRow(const Row (&rows)[N], const char* name) {
    if (!name) return nullptr;
    // The first characters first: most rows differ there, and a reader's table is tried for every line read.
    for (const Row& row : rows)
        if (row.name[0] == name[0] && (name[0] == '\0' || std::strcmp(row.name + 1, name + 1) == 0)) return &row;
    return nullptr;
}

// Whether every row has a name of its own: a second row of one name would never be reached.
template <class Row, size_t N>
constexpr bool NamedRowsUnique(const Row (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (std::string_view(rows[i].name) == std::string_view(rows[j].name)) return false;
    return true;
}

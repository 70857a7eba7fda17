/*
 * Checks a lookup that finds a table row by its name at run time, and a uniqueness check that a
 * constant table can assert at compile time.
 */
#include "base/NamedRows.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct Row {
    const char* name;
    int value;
};

TEST(NamedRowsTest, ARowIsFoundByItsExactNameOnly) {
    static constexpr Row kRows[] = {{"size", 1}, {"step", 2}, {"sizeMax", 3}};
    for (const auto& [name, value] : {std::pair{"size", 1}, {"step", 2}, {"sizeMax", 3}}) {
        const Row* row = FindNamedRow(kRows, name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->value, value);
    }
    // Case, a missing letter and an extra letter each make a different name, though size itself
    // begins sizeMax.
    for (const char* other : {"Size", "siz", "sizeMax2", ""}) EXPECT_EQ(FindNamedRow(kRows, other), nullptr) << other;
    EXPECT_EQ(FindNamedRow(kRows, nullptr), nullptr);
}

TEST(NamedRowsTest, ATableWithTwoRowsOfOneNameIsNotUnique) {
    static constexpr Row kUnique[] = {{"a", 1}, {"b", 2}, {"ab", 3}};
    static constexpr Row kTwice[] = {{"a", 1}, {"b", 2}, {"a", 3}};
    static_assert(NamedRowsUnique(kUnique));
    static_assert(!NamedRowsUnique(kTwice));
    // The first of two rows of one name is the one found.
    EXPECT_EQ(FindNamedRow(kTwice, "a")->value, 1);
}

}  // namespace

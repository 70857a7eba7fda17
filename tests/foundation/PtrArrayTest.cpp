/*
 * Tests the growable PtrArray, the BinarySearch that finds places in sorted storage, and
 * RecordArray, which has to grow in step with PtrArray. Capacity is compared as an exact number,
 * so a change to the growth rule shows up here even when the contents stay right. Search and array
 * meet in one test, where the index returned for a missing key is passed straight to Insert and a
 * sorted std::vector serves as the reference.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/BinarySearch.h"
#include "foundation/PtrArray.h"
#include "foundation/RecordArray.h"

namespace {

// Turns a small number into a pointer value that serves as a label; the tests compare it and do
// not dereference it.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<intptr_t> Contents(const PtrArray& a) {
    std::vector<intptr_t> r;
    for (int i = 0; i < a.count; ++i) r.push_back(reinterpret_cast<intptr_t>(a[i]));
    return r;
}

// The key comes first and the element second, as BinarySearch passes them. Comparing instead of
// subtracting avoids overflow, and only the int at the element's address is read, so a larger
// record works if its key is its first member.
int CompareInt(const void* key, const void* element) {
    int k = *static_cast<const int*>(key);
    int e = *static_cast<const int*>(element);
    return k < e ? -1 : (k > e ? 1 : 0);
}

// Both arguments are addresses of slots that hold pointers, hence the extra dereference; the order
// is that of the pointer values, not of anything they point to.
int ComparePtrValue(const void* key, const void* element) {
    auto k = reinterpret_cast<intptr_t>(*static_cast<void* const*>(key));
    auto e = reinterpret_cast<intptr_t>(*static_cast<void* const*>(element));
    return k < e ? -1 : (k > e ? 1 : 0);
}

}  // namespace

TEST(PtrArray, GrowthStep) {
    struct Case {
        int startSize;  // made with SetSize on a fresh array: capacity equals it when it exceeds 8
        int growBy;
        int newSize;
        int expectedCapacity;
    };
    const Case cases[] = {
        {0, 0, 1, 8},              // empty: at least 8
        {8, 0, 9, 16},             // 8 / 8 = 1, raised to 8
        {100, 0, 101, 112},        // one eighth
        {20000, 0, 20001, 21024},  // capped at 1024
        {100, 0, 300, 300},        // one large request is met exactly
        {10, 3, 11, 13},           // fixed step
        {10, 3, 20, 20},           // fixed step too small: exactly what is needed
    };
    for (const Case& c : cases) {
        PtrArray a;
        // Set before the first SetSize, since the step takes part in choosing the capacity. With 0
        // the step is an eighth of the size, kept between 8 and 1024: 100 gives 12, so 101
        // elements get room for 112.
        a.growBy = c.growBy;
        if (c.startSize > 0) a.SetSize(c.startSize);
        // The minimum of 8 belongs to the automatic step; the rows with a fixed step start at 10,
        // so they meet the first branch.
        ASSERT_EQ(a.capacity, c.startSize > 8 ? c.startSize : (c.startSize > 0 ? 8 : 0)) << c.startSize;
        for (int i = 0; i < a.count; ++i) a[i] = P(i);
        a.SetSize(c.newSize);
        EXPECT_EQ(a.capacity, c.expectedCapacity) << "start " << c.startSize << " growBy " << c.growBy;
        EXPECT_EQ(a.count, c.newSize);
        for (int i = 0; i < c.startSize; ++i) ASSERT_EQ(a[i], P(i)) << "element moved by growth";
    }
}

TEST(PtrArray, SetSizeZeroAllocatesAndShrinkKeepsStorage) {
    PtrArray a;
    // Even a request for no elements allocates the minimum block, so data is not null afterwards.
    a.SetSize(0);
    EXPECT_NE(a.data, nullptr);
    EXPECT_EQ(a.capacity, 8);
    EXPECT_EQ(a.count, 0);

    a.SetSize(50);
    void** storage = a.data;
    // Shrinking lowers only the count, so the address and the capacity of 50 both stay.
    a.SetSize(3);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.capacity, 50);
    EXPECT_EQ(a.data, storage);
}

TEST(PtrArray, Insert) {
    struct Case {
        int index;
        int n;
        std::vector<intptr_t> expected;
    };
    const intptr_t p = 99;
    // The index may run from 0 up to the count, where inserting amounts to appending. Index 1 with
    // n 2 turns 1 2 3 into 1 99 99 2 3, and n 0 changes nothing.
    const Case cases[] = {
        {0, 1, {p, 1, 2, 3}}, {1, 2, {1, p, p, 2, 3}}, {3, 2, {1, 2, 3, p, p}}, {3, 1, {1, 2, 3, p}}, {1, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        PtrArray a;
        for (intptr_t v : {1, 2, 3}) a.Append(P(v));
        void* value = P(p);
        // Insert takes the address of one pointer and stores n copies of it, not n values read
        // from consecutive slots.
        a.Insert(c.index, &value, c.n);
        EXPECT_EQ(Contents(a), c.expected) << "index " << c.index << " n " << c.n;
    }
}

TEST(PtrArray, InsertCopyOfOwnElementWhileGrowing) {
    // The value may live in the array's own storage, which the insertion reallocates.
    PtrArray a;
    for (intptr_t v = 1; v <= 8; ++v) a.Append(P(v));
    ASSERT_EQ(a.capacity, 8);
    // Slot 7 holds 8, and 8 + 3 elements exceed the capacity of 8. The value has to be read before
    // the old block is released or its slots shift, or the copies would be wrong.
    a.Insert(0, &a.data[7], 3);
    EXPECT_EQ(Contents(a), (std::vector<intptr_t>{8, 8, 8, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(PtrArray, FreeKeepsGrowthStep) {
    PtrArray a;
    a.growBy = 5;
    a.Append(P(1));
    // A fixed step replaces the minimum of 8, so the first element gets room for exactly 5.
    EXPECT_EQ(a.capacity, 5);
    a.Free();
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    EXPECT_EQ(a.growBy, 5);
    a.Append(P(2));
    EXPECT_EQ(a.capacity, 5);
}

TEST(BinarySearch, FoundIndexOrInsertPosition) {
    const int values[] = {10, 20, 30};
    struct Case {
        int key;
        bool found;
        int index;
    };
    // For a missing key the index is that of the first larger element: 25 gives 2, before 30, and
    // 35 gives 3, the end of the array.
    const Case cases[] = {{25, false, 2}, {5, false, 0}, {35, false, 3}, {10, true, 0},
                          {20, true, 1},  {30, true, 2}, {15, false, 1}};
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(BinarySearch(values, 3, sizeof(int), &c.key, CompareInt, &index), c.found) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
    int index = -1;
    int key = 7;
    // With no elements the index is still written, as 0, so a first insertion can use it.
    EXPECT_FALSE(BinarySearch(values, 0, sizeof(int), &key, CompareInt, &index));
    EXPECT_EQ(index, 0);
}

TEST(BinarySearch, WideElements) {
    // Elements larger than the key: the search steps by the element size.
    struct Entry {
        int key;
        char pad[20];
    };
    Entry entries[7] = {};
    for (int i = 0; i < 7; ++i) entries[i].key = i * 2;
    for (int key = -1; key <= 13; ++key) {
        int index = -1;
        bool found = BinarySearch(entries, 7, sizeof(Entry), &key, CompareInt, &index);
        EXPECT_EQ(found, key >= 0 && key % 2 == 0) << key;
        // The keys stored are 0, 2, up to 12. Key 5 is missing and gives (5 + 1) / 2 = 3, the
        // place of 6; key 13 gives 7, one past the last entry.
        EXPECT_EQ(index, key < 0 ? 0 : (key + 1) / 2) << key;
    }
}

TEST(BinarySearch, KeepsPtrArraySortedUnderInsertion) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> dist(0, 500);
    PtrArray list;
    std::vector<intptr_t> reference;
    for (int i = 0; i < 400; ++i) {
        void* key = P(dist(rng));
        int index = -1;
        bool found = BinarySearch(list.data, list.count, sizeof(void*), &key, ComparePtrValue, &index);
        auto expected = std::lower_bound(reference.begin(), reference.end(), reinterpret_cast<intptr_t>(key));
        bool present = expected != reference.end() && *expected == reinterpret_cast<intptr_t>(key);
        ASSERT_EQ(found, present);
        // With 400 draws from 501 values some repeat; these must be found where they stand and are
        // not inserted again.
        if (found) {
            ASSERT_EQ(list[index], key);
            continue;
        }
        ASSERT_EQ(index, expected - reference.begin());
        // Inserting at the returned index keeps the list sorted, which the next search depends on.
        list.Insert(index, &key, 1);
        reference.insert(expected, reinterpret_cast<intptr_t>(key));
    }
    EXPECT_EQ(Contents(list), reference);
}

// Records of any size grow by the rule of PtrArray and keep their contents when they move.
TEST(RecordArray, GrowsLikePtrArrayAndKeepsRecords) {
    struct Triangle {  // the size of an area triangle
        float v[20];
    };
    static_assert(sizeof(Triangle) == 80);
    for (int growBy : {0, 3, 256}) {
        RecordArray<Triangle> records;
        PtrArray pointers;
        records.growBy = pointers.growBy = growBy;
        for (int i = 0; i < 3000; ++i) {
            Triangle t{};
            // Marking the first and the last float shows whether a move copied the whole 80 bytes.
            t.v[0] = static_cast<float>(i);
            t.v[19] = static_cast<float>(-i);
            records.Append(t);
            pointers.Append(P(i));
            ASSERT_EQ(records.capacity, pointers.capacity) << "growBy " << growBy << " at " << i;
        }
        for (int i = 0; i < records.count; ++i) {
            ASSERT_EQ(records[i].v[0], static_cast<float>(i));
            ASSERT_EQ(records[i].v[19], static_cast<float>(-i));
        }
    }
    RecordArray<uint16_t> shorts;
    // Here the arguments are index, value and count. Three 7s with two 9s put in at index 1 make 7
    // 9 9 7 7; the insertion at 10 then raises the count from 5 to 11, and slots 5 to 9 must not
    // be read before they are set.
    shorts.Insert(0, 7, 3);
    shorts.Insert(1, 9, 2);
    shorts.Insert(10, 5, 1);  // past the end appends, leaving the gap unset
    ASSERT_EQ(shorts.count, 11);
    EXPECT_EQ(shorts[0], 7);
    EXPECT_EQ(shorts[1], 9);
    EXPECT_EQ(shorts[2], 9);
    EXPECT_EQ(shorts[3], 7);
    EXPECT_EQ(shorts[10], 5);
    shorts.Insert(0, shorts[4], 1);  // a copy of its own record while growing
    EXPECT_EQ(shorts[0], 7);
}

/*
 * Halves the range lo..hi of an ascending array until one element is left, then compares that one.
 */
#include "foundation/BinarySearch.h"

bool BinarySearch(const void* base, int count, int elementSize, const void* key, BinarySearchCompare compare,
                  int* index) {
    *index = 0;
    if (count < 1) return false;
    const auto* bytes = static_cast<const unsigned char*>(base);
    auto element = [&](int i) { return bytes + static_cast<long>(i) * elementSize; };
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        int c = compare(key, element(mid));
        if (c < 0) {
            // mid stays in the range because it may be the insertion position.
            hi = mid;
        } else if (c > 0) {
            lo = mid + 1;
        } else {
            *index = mid;
            return true;
        }
    }
    *index = lo;
    int c = compare(key, element(lo));
    // Key 9 in {2, 5, 7} ends at lo = 2 and gives index 3, the end.
    if (c > 0) *index = lo + 1;
    return c == 0;
}

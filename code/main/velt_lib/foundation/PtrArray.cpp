/*
 * Insertion lengthens the array through SetSize, which calls Grow only when there is no storage or
 * too little, so a pointer into data may go stale after any call that adds elements.
 */
#include "foundation/PtrArray.h"

#include <algorithm>
#include <cstring>

#include "foundation/Memory.h"

int GrownCapacity(int capacity, int count, int growBy, int needed) {
    int step = growBy;
    // A count of 100 gives a step of 12; 40 would give 5 and is raised to 8.
    if (step == 0) step = std::clamp(count / 8, 8, 1024);
    return std::max(capacity + step, needed);
}

void PtrArray::Grow(int needed) {
    capacity = GrownCapacity(capacity, count, growBy, needed);
    data = static_cast<void**>(ReallocMemory(data, sizeof(void*) * static_cast<size_t>(capacity)));
}

void PtrArray::Free() {
    FreeMemory(data);
    data = nullptr;
    count = 0;
    capacity = 0;
}

void PtrArray::SetSize(int n) {
    // Without storage even n = 0 allocates, 8 elements when growBy is 0.
    if (!data || capacity < n) Grow(n);
    count = n;
}

void PtrArray::Insert(int index, void* const* value, int n) {
    if (n <= 0) return;
    // Copy first: value may point into our own storage, which growing can move.
    void* element = *value;
    if (index < count) {
        int oldCount = count;
        SetSize(count + n);
        std::memmove(data + index + n, data + index, sizeof(void*) * static_cast<size_t>(oldCount - index));
    } else {
        SetSize(index + n);
    }
    std::fill(data + index, data + index + n, element);
}

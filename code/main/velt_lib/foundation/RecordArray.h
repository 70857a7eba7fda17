#pragma once
// A growable array of plain records (area triangles, vertices, 16-bit values, ...), growing by the same
// rule as PtrArray. It owns its storage only; the records are copied bytewise and never constructed.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "foundation/Memory.h"
#include "foundation/PtrArray.h"

template <class T>
class RecordArray {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved bytewise");

public:
    RecordArray() = default;
    ~RecordArray() { Free(); }
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;

    void Free() {
        FreeMemory(data);
        data = nullptr;
        count = 0;
        capacity = 0;
    }
    // Makes the array n records long; new records are unset, shrinking keeps the storage.
    void SetSize(int n) {
        if (!data || capacity < n) {
            capacity = GrownCapacity(capacity, count, growBy, n);
            data = static_cast<T*>(ReallocMemory(data, sizeof(T) * static_cast<size_t>(capacity)));
        }
        count = n;
    }
    // Inserts n copies of value at index (appending when index >= count).
    void Insert(int index, const T& value, int n) {
        if (n <= 0) return;
        T element = value;  // value may lie in our own storage, which growing moves
        if (index < count) {
            int oldCount = count;
            SetSize(count + n);
            std::memmove(static_cast<void*>(data + index + n), static_cast<const void*>(data + index),
                         sizeof(T) * static_cast<size_t>(oldCount - index));
        } else {
            SetSize(index + n);
        }
        std::fill(data + index, data + index + n, element);
    }
    void Append(const T& value) { Insert(count, value, 1); }

    T& operator[](int i) { return data[i]; }
    const T& operator[](int i) const { return data[i]; }

    T* data = nullptr;
    int count = 0;
    int capacity = 0;
    int growBy = 0;
};

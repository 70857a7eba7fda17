#pragma once
// A growable array of plain records by value, growing by the engine's rule for arrays: by its step, or
// without one by count/8 clamped to 8..1024 elements, and at least to what is needed. Elements move
// when it grows, so pointers into it hold only until the next insertion.

#include <algorithm>
#include <vector>

template <class T>
class GrowArray {
public:
    int Count() const { return static_cast<int>(items.size()); }
    int Capacity() const { return static_cast<int>(items.capacity()); }
    T* Data() { return items.data(); }
    const T* Data() const { return items.data(); }
    T& operator[](int i) { return items[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return items[static_cast<size_t>(i)]; }
    T* begin() { return items.data(); }
    T* end() { return items.data() + items.size(); }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + items.size(); }

    // New elements are value-initialised; shrinking keeps the storage.
    void SetSize(int n) {
        Reserve(n);
        items.resize(static_cast<size_t>(n));
    }
    void Insert(int index, const T& value) {
        T copy = value;  // value may live in the array, which growing moves
        Reserve(Count() + 1);
        items.insert(items.begin() + index, copy);
    }
    void Append(const T& value) { Insert(Count(), value); }
    void Remove(int index) { items.erase(items.begin() + index); }
    // Count and capacity 0.
    void Free() { std::vector<T>().swap(items); }

    int growBy = 0;

private:
    void Reserve(int needed) {
        if (needed <= Capacity()) return;
        int step = growBy != 0 ? growBy : std::clamp(Count() / 8, 8, 1024);
        items.reserve(static_cast<size_t>(std::max(Capacity() + step, needed)));
    }

    std::vector<T> items;
};

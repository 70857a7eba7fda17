#pragma once
// The engine's growable array of pointer-sized elements, the container under nearly every list.
// It owns its storage only, never what the elements point to.

// The capacity an array of count elements grows to so that it holds needed: the growth step (growBy, or
// when that is 0 count / 8 kept within 8..1024) added, and at least needed. Every growable array of the
// engine grows by this rule, whatever its element.
int GrownCapacity(int capacity, int count, int growBy, int needed);

class PtrArray {
public:
    PtrArray() = default;
    ~PtrArray() { Free(); }
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // Releases the storage; the elements are not touched and growBy stays.
    void Free();
    // Makes the array n elements long; new elements are unset, shrinking keeps the storage.
    void SetSize(int n);
    // Inserts n copies of *value at index (0 <= index <= count); n = 0 inserts nothing.
    void Insert(int index, void* const* value, int n);
    void Append(void* value) { Insert(count, &value, 1); }

    void*& operator[](int i) { return data[i]; }
    void* operator[](int i) const { return data[i]; }

    void** data = nullptr;
    int count = 0;
    int capacity = 0;
    // Fixed growth step; 0 grows by count/8, at least 8 and at most 1024 elements.
    int growBy = 0;

private:
    void Grow(int needed);
};

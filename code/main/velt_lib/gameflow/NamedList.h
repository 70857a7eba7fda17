#pragma once
// A list of owned records in load order, found by name without regard to case (the quests and the dialogs:
// each is named by the file it was loaded from, and the same file may be loaded twice).

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CaseFold.h"

template <class T>
class NamedList {
public:
    // The first of that name, or null.
    T* Find(const char* name) const {
        if (!name) return nullptr;
        for (const auto& entry : list)
            if (EqualNoCase(entry->name, name)) return entry.get();
        return nullptr;
    }
    T* At(int32_t index) const {
        return index >= 0 && index < Count() ? list[static_cast<size_t>(index)].get() : nullptr;
    }
    int32_t IndexOf(const T* entry) const {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == entry) return static_cast<int32_t>(i);
        return -1;
    }
    int Count() const { return static_cast<int>(list.size()); }
    void Clear() { list.clear(); }

protected:
    std::vector<std::unique_ptr<T>> list;  // in load order
};

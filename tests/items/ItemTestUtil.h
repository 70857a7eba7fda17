#pragma once
// Items read from definition files the test writes, with the random table and the texts installed.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Local.h"
#include "foundation/Random.h"
#include "items/Items.h"
#include "support/ScratchDirectory.h"

// Writes the definition at data/items/<name> and loads it into a new object of the class.
template <class T>
std::unique_ptr<T> LoadItemFile(const std::string& name, const std::string& text) {
    ScratchDirectory::Write("data/items/" + name, text);
    auto item = std::make_unique<T>();
    item->Load(("data\\items\\" + name).c_str(), false);
    return item;
}

// The random table holds the values for one test and is emptied afterwards; the texts likewise.
struct RandomValues {
    explicit RandomValues(std::vector<float> values) { randomTable.SetValues(std::move(values)); }
    ~RandomValues() { randomTable.Free(); }
};

struct InstalledTexts {
    InstalledTexts(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        localTable.Clear();
        for (const auto& [key, text] : pairs) localTable.Add(key, text);
    }
    ~InstalledTexts() { localTable.Clear(); }
};

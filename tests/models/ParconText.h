#pragma once
// Parcon text parsed from memory for the definition tests: the cursor stands on the first list's keyword.

#include <map>
#include <memory>
#include <string>

#include "foundation/Parcon.h"

class ParconText {
public:
    // The first top-level list of the text.
    const ParconList* Parse(const std::string& text) {
        files["def.txt"] = text;
        parcon = std::make_unique<Parcon>(MemoryFileOpener(&files));
        if (!parcon->Parse("def.txt", true)) return nullptr;
        for (int i = 1; i < parcon->root->Count(); ++i)
            if ((*parcon->root)[i].type == kParconList) return (*parcon->root)[i].list;
        return nullptr;
    }
    const ParconList* Root() const { return parcon->root; }

private:
    std::map<std::string, std::string> files;
    std::unique_ptr<Parcon> parcon;
};

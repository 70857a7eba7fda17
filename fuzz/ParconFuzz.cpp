// Parcon over arbitrary bytes: the input holds up to eight files separated by NUL bytes, named "a", "b", ...
// in order; "a" is parsed, and the others can be reached as includes ("<b>", "<<c>>"). Every list of the tree
// is then walked with the cursor's reads, as loaders do. Fatal reports are the engine exception; anything
// else (a crash, a sanitizer report) is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"

namespace {

void Walk(const ParconList* root) {
    std::vector<const ParconList*> pending{root};
    int reports = 0;
    while (!pending.empty()) {
        const ParconList* list = pending.back();
        pending.pop_back();
        ParconCursor cursor(list);
        (void)cursor.ListName();
        if (cursor.IsList()) pending.push_back(cursor.GetList());  // a list named by a list
        int turn = 0;
        while (list->Count() > cursor.index + 1) {
            if (!cursor.HasNextValue()) {
                cursor.Next();
                if (cursor.IsList()) pending.push_back(cursor.GetList());
                continue;
            }
            switch (turn++ % 3) {
            case 0: (void)cursor.NextString(false, nullptr); break;
            case 1: (void)cursor.NextFloat(false, 0.0f); break;
            default: (void)cursor.NextInt(false, 0); break;
            }
            (void)cursor.IsInt();
            (void)cursor.IsNumber();
        }
        if (reports++ < 8) {  // a few missing-data reports per input; throwing for every list only slows the runs
            try {
                (void)cursor.NextInt(true, 0);
            } catch (const Exception&) {}
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> files;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (char name = 'a'; name <= 'h' && start <= size; ++name) {
        size_t end = start;
        while (end < size && text[end] != '\0') ++end;
        files[std::string(1, name)] = std::string(text + start, end - start);
        start = end + 1;
    }

    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (parcon.Parse("a", true)) Walk(parcon.root);
    } catch (const Exception&) {}
    return 0;
}

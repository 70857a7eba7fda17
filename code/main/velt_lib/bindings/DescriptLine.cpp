/*
 * Finds the file name and the blank that ends it, and writes both outputs only after each check
 * has passed.
 */
#include "bindings/DescriptLine.h"

#include "base/CaseFold.h"

bool SplitDescriptLine(std::string_view line, std::string* name, std::string* description) {
    if (line.size() < 3) return false;
    std::string_view fileName;
    size_t blank = 0;
    // For "A b.TXT" Map, close is 8 and blank 9, giving a b.txt and Map.
    if (line[0] == '"') {
        const size_t close = line.find('"', 1);
        if (close == std::string_view::npos || close + 1 >= line.size() || line[close + 1] != ' ') return false;
        fileName = line.substr(1, close - 1);
        blank = close + 1;
    } else {
        blank = line.find(' ');
        if (blank == std::string_view::npos) return false;
        fileName = line.substr(0, blank);
    }
    *name = FoldCase(fileName);
    *description = std::string(line.substr(blank + 1));
    return true;
}

#pragma once
// Case folding for names: ASCII letters only, so names in archives, on disk, in key maps and on the
// command line compare the way the original program compared the game's (ASCII) names, whatever the
// user's locale. UTF-8 bytes pass unchanged.

#include <string>
#include <string_view>

inline char FoldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldCase(std::string_view text);
// Orders as the folded texts would, byte by byte (unsigned); a prefix sorts first.
int CompareNoCase(std::string_view a, std::string_view b);
// Texts of different lengths differ at once. Inline: name tables are searched with it entry by entry.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}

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
// Texts of different lengths differ at once.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

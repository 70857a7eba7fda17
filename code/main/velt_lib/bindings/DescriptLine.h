#pragma once
// One line of a "descript.ion" file: a file name (in double quotes when it holds blanks), one blank, and the
// file's description.

#include <string>
#include <string_view>

// Splits the line into the name (its letters A to Z in lower case) and the description. False, with both
// left as they were, for a line shorter than 3 bytes, a quoted name without its closing quote or without a
// blank after it, or a plain name without a blank after it.
bool SplitDescriptLine(std::string_view line, std::string* name, std::string* description);

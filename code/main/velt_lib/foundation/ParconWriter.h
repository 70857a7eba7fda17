#pragma once
// Writing Parcon text that reads back as it was written: texts are words when they can be, else quoted
// with their double quotes escaped; numbers are written in the "C" locale whatever the process's is.

#include <cstdint>
#include <string>

// Appends the text as one Parcon token: a bare word when it holds nothing the parser splits or reads
// specially, else a quoted string. Line ends become blanks (a token is one line); a backslash before the
// closing quote becomes a slash, and a text in angle brackets gets a blank after them, since neither can be
// written as it stands.
void AppendParconText(std::string& out, const char* text);
// The text that AppendParconText's token reads back as: the text itself, or with those changes made. A list
// kept sorted by names it reads stores them in this form, so that writing and reading it again keeps order.
std::string ParconTextAsReadBack(const char* text);
// Appends the number with that many decimals, "." as the separator.
void AppendParconFixed(std::string& out, double value, int decimals);
void AppendParconInt(std::string& out, int64_t value);
// The integer in base 36 (0-9, then lower-case letters), "-" for a negative.
void AppendParconBase36(std::string& out, int64_t value);

#pragma once
// The lines of an item's description: localised formats filled with the item's numbers and joined with
// "|". A format comes from the language's data, so it is checked against the arguments it gets before use.

#include <string>

// Whether the format's conversions take the kinds given, in order ('i' an int, 's' a text), and no more of
// them; flags, width and precision as digits and "%%" are allowed, nothing else.
bool FormatFitsArguments(const char* format, const char* kinds);

// The format of the key when it fits the kinds; null when its text does not fit (logged once per key) or, for a
// quiet lookup, when the key is missing (else the not-found text stands for it).
const char* CheckedItemFormat(const char* key, const char* kinds, bool quiet = true);

// Appends the text to the description, after the separator when the description already holds text.
void AppendDescriptionLine(std::string& description, const std::string& line, const char* separator);

// printf into a string in the "C" locale.
std::string FormatItemLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

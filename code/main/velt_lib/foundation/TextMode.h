#pragma once
// Program-wide text mode: set once a script or a localised-text file starts with a UTF-8 byte-order
// mark; from then on the fonts read text as UTF-8.

#include <cstdint>

extern int32_t utf8TextMode;
// A file began with the mark: the text is UTF-8 from now on.
inline void SetUtf8TextMode() { utf8TextMode = 1; }

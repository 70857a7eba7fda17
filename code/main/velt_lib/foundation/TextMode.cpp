/*
 * Holds the single program-wide flag for UTF-8 text, off at start.
 */
#include "foundation/TextMode.h"

int32_t utf8TextMode = 0;

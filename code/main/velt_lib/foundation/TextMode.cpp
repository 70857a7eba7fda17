#include "foundation/TextMode.h"

int utf8TextMode = 0;

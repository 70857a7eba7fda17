#include "graphics/Background.h"

Background background;

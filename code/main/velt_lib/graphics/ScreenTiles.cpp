#include "graphics/ScreenTiles.h"

ScreenTiles screen;

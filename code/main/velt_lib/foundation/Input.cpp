/*
 * Defines the keyboard and mouse objects that the header declares extern.
 */
#include "foundation/Input.h"

Keyboard keyboard;
Mouse mouse;

/*
 * Defines the one shared hook table, its pointers null until filled.
 */
#include "location/EditedPathHooks.h"

EditedPathHooks editedPathHooks;

/*
 * Holds the shared hook table, null before any global constructor runs.
 */
#include "foundation/FoundationHooks.h"

FoundationHooks foundationHooks;

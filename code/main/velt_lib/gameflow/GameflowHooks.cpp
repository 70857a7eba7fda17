/*
 * Defines the one shared hook table, whose callback starts out null.
 */
#include "gameflow/GameflowHooks.h"

VideoLoopHooks videoLoopHooks;

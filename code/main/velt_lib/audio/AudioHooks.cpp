/*
 * Holds the one hook table, its hooks null until filled.
 */
#include "audio/AudioHooks.h"

SoundHooks soundHooks;

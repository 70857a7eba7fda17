/*
 * Defines the two shared hook tables, their entries null until filled.
 */
#include "objects/ObjectsHooks.h"

ObjectHooks objectHooks;
ObjectEffectHooks objectEffectHooks;

/*
 * Defines the one hook table, whose pointer is null until filled.
 */
#include "bindings/BindingsHooks.h"

DisplayBindingHooks displayBindingHooks;

#pragma once
// The script functions over a trader's shop: AddItemsToShop, RemoveItemsFromShop.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> ShopBindingFunctions();

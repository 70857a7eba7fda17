#pragma once
// The script functions over a trader's shop and the GUI text font: AddItemsToShop, RemoveItemsFromShop,
// AssignCFont.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> ShopBindingFunctions();

#include "bindings/ShopBindings.h"

#include <string>
#include <vector>

#include "actors/Npc.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"

namespace {

// The enabled NPC of that id in the current location; null for none or another kind.
Npc* TraderArg(lua4::State* state, int top) {
    const int id = GetIntArg(state, 1, top);
    if (!CurrentLocation() || !goList) return nullptr;
    return dynamic_cast<Npc*>(goList->Get(GameObjectId(id), true, kKindNpc));
}

// The value at index when it is a number, else the fallback.
int OptionalInt(lua4::State* state, int index, int top, int fallback) {
    return index <= top && lua4::IsNumber(state, index) ? GetIntArg(state, index, top) : fallback;
}

// AddItemsToShop (trader, files, [minimum], [maximum]).
int AddItemsToShop(lua4::State* state) {
    const int top = lua4::GetTop(state);
    Npc* trader = TraderArg(state, top);
    if (top < 2 || !lua4::IsTable(state, 2)) ScriptArgError(state, 2, nullptr);
    const int minimum = OptionalInt(state, 3, top, 1);
    const int maximum = OptionalInt(state, 4, top, 1);
    if (!trader) return 0;
    std::vector<std::string> files;
    const int n = lua4::GetN(state, 2);
    for (int i = 1; i <= n; ++i) {
        lua4::RawGetI(state, 2, i);
        // An element that is not a string names no item.
        files.emplace_back(lua4::GetType(state, -1) == lua4::kTypeString ? lua4::ToString(state, -1) : "");
        lua4::SetTop(state, -2);
    }
    trader->AddItemsToShop(files, minimum, maximum);
    return 0;
}

// RemoveItemsFromShop (trader).
int RemoveItemsFromShop(lua4::State* state) {
    if (Npc* trader = TraderArg(state, lua4::GetTop(state))) trader->RemoveItemsFromShop();
    return 0;
}

const ScriptFunctionDef kShopFunctions[] = {
    {"AddItemsToShop", AddItemsToShop},
    {"RemoveItemsFromShop", RemoveItemsFromShop},
};

}  // namespace

std::span<const ScriptFunctionDef> ShopBindingFunctions() { return kShopFunctions; }

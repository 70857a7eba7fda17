// Trigger-area lists under arbitrary text, then updates with game objects walking in and out: the text up
// to the first zero byte is the trigger's list, each four bytes after it move, turn into another kind,
// delete or bring back an object, reshape the area, and update the owner's triggers with or without script
// calls. The handlers the seeds name are Lua 4.0 functions that delete the object they are told of or the
// trigger's own model. A missing value is the parser's fatal error (the engine exception).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "LocationEntriesFuzz.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/LocationModel.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptHost.h"

namespace {

constexpr const char* kHandlers =
    "count = 0\n"
    "function In(a, b) count = count + 1 end\n"
    "function Out(a, b) count = count - 1 end\n"
    "function Kill(a, b) if b then RemoveObject(b) end end\n"
    "function Drop(a, b) RemoveModel(a) end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        luaState = lua4::Open();
        RegisterRemovalFunctions(luaState);
        lua4::DoString(luaState, kHandlers);
        return true;
    }();
    (void)installed;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = zero ? static_cast<size_t>(zero - data) : size;
    std::map<std::string, std::string> files{
        {"trigger.txt", "(dynamicAction " + std::string(reinterpret_cast<const char*>(data), textSize) + ")"}};

    // One location for every run, freed after each (making one is the dearest part of a run).
    static Location location;
    SetCurrentLocation(&location);
    auto* owner = new LocationModel;
    owner->SetLocation(&location);
    owner->locationId = location.Placed().Add(owner);
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (!parcon.Parse("trigger.txt", false)) {
            location.Free();
            SetCurrentLocation(nullptr);
            return 0;
        }
        for (int i = 1; i < parcon.root->Count(); ++i) {
            if ((*parcon.root)[i].type != kParconList) continue;
            ParconCursor cursor((*parcon.root)[i].list);
            auto trigger = std::make_unique<AreaTrigger>();
            trigger->Load(cursor);
            owner->triggers.push_back(std::move(trigger));
            break;
        }
    } catch (const Exception&) {
        location.Free();
        SetCurrentLocation(nullptr);
        return 0;
    }

    const uint8_t* moves = zero ? zero + 1 : data + size;
    const size_t count = static_cast<size_t>(data + size - moves) / 4;
    constexpr int kWalkers = 6;
    GameObjectId walkers[kWalkers];
    bool ownerAlive = true;
    for (size_t i = 0; i < count && ownerAlive; ++i) {
        const uint8_t* m = moves + 4 * i;
        const int k = m[0] % kWalkers;
        GameObject* walker = location.Objects()->Get(walkers[k]);
        switch (m[0] >> 5) {
        case 0:  // (re)appears
            if (!walker) {
                auto* object = new Object3D;
                object->kind = static_cast<uint32_t>(m[1]) << (m[2] % 9);
                walkers[k] = location.Objects()->Add(object);
            }
            break;
        case 1:  // deleted
            if (walker) location.Objects()->Remove(walker, true);
            break;
        case 2:  // another kind
            if (walker) walker->kind = static_cast<uint32_t>(m[1]) << (m[2] % 9);
            break;
        case 3: {  // the area reshaped
            auto* area = owner->triggers.empty() ? nullptr : dynamic_cast<AreaTrigger*>(owner->triggers[0].get());
            if (!area) break;
            if (m[1] & 1) area->ClearInside();
            if (m[1] & 2) area->polygon.push_back({static_cast<int8_t>(m[2]) * 1.0f, static_cast<int8_t>(m[3]) * 1.0f});
            if (m[1] & 4) area->ClearPolygon();
            if (m[1] & 8) area->FitToPolygon();
            break;
        }
        case 4:  // the owner moves
            owner->SetPosition({static_cast<int8_t>(m[1]) * 1.0f, 0, static_cast<int8_t>(m[2]) * 1.0f});
            break;
        default:  // a walker moves
            if (auto* object = dynamic_cast<Object3D*>(walker))
                object->Pose().SetPositionAlone({static_cast<int8_t>(m[1]) * 1.0f, static_cast<int8_t>(m[3]) * 0.1f,
                                                 static_cast<int8_t>(m[2]) * 1.0f});
            break;
        }
        if (m[3] & 0x80) ownerAlive = owner->UpdateTriggers((m[3] & 0x40) != 0);
    }
    if (ownerAlive) owner->UpdateTriggers(true);
    location.Free();
    SetCurrentLocation(nullptr);
    return 0;
}

// Mouse-action and area action files under arbitrary text: a mouse action and an area with three corners
// are read from their entries into a generated location, their files being the input's two texts; then
// walkers move in and out of the area with location updates, the mouse action is hovered and clicked, the
// area's contents are asked for, and both files are set again (the area's replacing its trigger, the mouse
// action renamed after its file). The handlers the seeds name are Lua 4.0 functions that delete the walker
// they are told of or the model that called them. A missing value, or a missing area action file, is the
// parser's fatal error (the engine exception).
//
// Input: byte 0 the flags, then the mouse-action file up to a zero byte, the area action file up to the next
// zero byte, then three bytes per step: the walker, and where it goes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "LocationEntriesFuzz.h"
#include "foundation/Exception.h"
#include "foundation/InputFrame.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevMouseAction.h"
#include "location_objects/LocationEntries.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptHost.h"
#include "support/PlacedObjectHooks.h"

namespace {

constexpr const char* kHandlers =
    "count = 0\n"
    "function In(a, b) count = count + 1 end\n"
    "function Out(a, b) count = count - 1 end\n"
    "function Kill(a, b) if b then RemoveObject(b) end end\n"
    "function Drop(a, b) RemoveModel(a) end\n";

// The entries: a mouse action, an area and its three corners; no models to show them (loading one cost most of a run).
constexpr const char* kEntries =
    "(obj DEV_MODEL (_name \"m\") (_id 1) (devObj MOUSE_ACTION (id 1)"
    " (fileName \"act\\mouse.txt\")))\n"
    "(obj DEV_MODEL (_name \"c1\") (_id 2) (devObj AREA_POINT (id 2)))\n"
    "(obj DEV_MODEL (_name \"c2\") (_id 3) (devObj AREA_POINT (id 3)))\n"
    "(obj DEV_MODEL (_name \"c3\") (_id 4) (devObj AREA_POINT (id 4)))\n"
    "(obj DEV_MODEL (_name \"a\") (_id 5) (devObj AREA (id 5)"
    " (pointFileName \"m\\post.mdl\") (actionFileName \"act\\area.txt\") (points 2 3 4)))\n";

// Removed before it is written again: on a disk's file system truncating a written file flushes it.
void WriteFile(const char* path, const std::string& text) {
    std::remove(path);
    std::ofstream(path, std::ios::binary) << text;
}

// The text up to the next zero byte (or the end); data moves past the zero.
std::string TakeText(const uint8_t*& data, const uint8_t* end) {
    const auto* zero = static_cast<const uint8_t*>(std::memchr(data, 0, static_cast<size_t>(end - data)));
    const uint8_t* stop = zero ? zero : end;
    std::string text(reinterpret_cast<const char*>(data), static_cast<size_t>(stop - data));
    data = zero ? zero + 1 : end;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        MakeFuzzGameFolder({"act"});
        InstallPlacedObjectHooks();
        luaState = lua4::Open();
        RegisterRemovalFunctions(luaState);
        lua4::DoString(luaState, kHandlers);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    const uint8_t* at = data + 1;
    const uint8_t* const end = data + size;
    WriteFile("act/mouse.txt", TakeText(at, end));
    WriteFile("act/area.txt", TakeText(at, end));

    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    SetCurrentLocation(&location);
    std::map<std::string, std::string> files{{"objs.txt", kEntries}};
    try {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse("objs.txt", true);
        const std::vector<LocationObject*> read = ReadLocationEntries(location, parcon.root, SIZE_MAX);
        if (read.size() < 5) throw Exception(0, "the entries were not all read");
        // The corners stand round the middle of the grid; the models are found again by id after every step,
        // as a handler may have deleted them.
        const PlacedObjectId mouseId = read[0]->locationId, areaId = read[4]->locationId;
        const Vector3 corners[] = {{5, 0, 5}, {35, 0, 5}, {20, 0, 35}};
        for (int i = 0; i < 3; ++i) read[1 + i]->SetPosition(corners[i]);
        read[0]->SetPosition({20, 0, 15});

        constexpr int kWalkers = 3;
        GameObjectId walkers[kWalkers];
        for (auto& walker : walkers) {
            auto* object = new Object3D;
            object->kind = 0xFFFF;
            walker = location.Objects()->Add(object);
        }
        auto mouseAction = [&]() -> DevMouseAction* {
            auto* model = dynamic_cast<DevModel*>(location.Placed().Find(mouseId));
            return model ? dynamic_cast<DevMouseAction*>(model->pDevObject) : nullptr;
        };
        auto area = [&]() -> DevArea* {
            auto* model = dynamic_cast<DevModel*>(location.Placed().Find(areaId));
            return model ? dynamic_cast<DevArea*>(model->pDevObject) : nullptr;
        };
        for (int step = 0; step < 16 && end - at >= 3; ++step, at += 3) {
            const int k = at[0] % kWalkers;
            if (auto* walker = dynamic_cast<Object3D*>(location.Objects()->Get(walkers[k])))
                walker->Pose().SetPositionAlone(
                    {static_cast<int8_t>(at[1]) * 0.5f, 0, static_cast<int8_t>(at[2]) * 0.5f});
            location.Update(InputFrame::Devices());
            // Found again for each call: the mouse-over's handler may have removed the model.
            if (DevMouseAction* action = mouseAction(); action && (at[0] & 0x10))
                action->OnMouseOver(walkers[k].Value());
            if (DevMouseAction* action = mouseAction(); action && (at[0] & 0x20))
                action->OnMouseClick(at[0] & 0x40 ? walkers[k].Value() : 0);
            if (DevArea* a = area()) {
                (void)a->ContainsObject(walkers[k].Value());
                (void)a->CountObjects(0xFFFFFFFF, at[0] >> 6);
            }
        }
        // The files set again: the area's trigger replaced, the mouse action renamed after its file.
        if (DevArea* a = area(); a && (flags & 1)) a->SetActionFile("act\\area.txt");
        if (DevMouseAction* action = mouseAction(); action && (flags & 2)) action->LoadScript("act\\mouse.txt", true);
        location.Update(InputFrame::Devices());
        std::string text;
        for (PlacedObject* object : location.Placed().devModels) PlacedObjects::WriteObjectEntry(text, object);
    } catch (const Exception&) {}
    location.Free();
    SetCurrentLocation(nullptr);
    return 0;
}

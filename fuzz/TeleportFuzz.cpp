// Teleports under arbitrary text and arbitrary use: the input up to the first zero byte is a teleport script
// file, up to the second a devObj section; each two bytes after it start, begin, jump, end, abort, reset,
// update or restore the teleport, remove or bring back its traveller, or change its destination. The Lua 4.0
// handlers count their calls. After every step the state is one the teleport defines, and an arrival's
// finish callback runs at most once. A missing value is the parser's fatal error (the engine exception).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationEntries.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptHost.h"

namespace {

constexpr const char* kHandlers =
    "calls = 0\n"
    "function In(a, b) calls = calls + 1 end\n"
    "function Out(a, b) calls = calls + 1 end\n"
    "function Ended(a, b) calls = calls + 1 end\n"
    "function Active(a, b) calls = calls + 1 end\n"
    "function Take(a, b) calls = calls + 1 end\n";

int finishes = 0;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        luaState = lua4::Open();
        lua4::DoString(luaState, kHandlers);
        return true;
    }();
    (void)installed;
    const auto* text = reinterpret_cast<const char*>(data);
    const auto* zero1 = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t scriptSize = zero1 ? static_cast<size_t>(zero1 - data) : size;
    const uint8_t* rest = zero1 ? zero1 + 1 : data + size;
    const auto* zero2 = static_cast<const uint8_t*>(std::memchr(rest, 0, static_cast<size_t>(data + size - rest)));
    const size_t sectionSize = zero2 ? static_cast<size_t>(zero2 - rest) : static_cast<size_t>(data + size - rest);
    std::map<std::string, std::string> files{
        {"t.tel", std::string(text, scriptSize)},
        {"s.txt", std::string(reinterpret_cast<const char*>(rest), sectionSize)},
    };

    static Location location;
    SetCurrentLocation(&location);
    auto* teleport = new DevTeleport;
    auto* model = new DevModel;
    model->SetLocation(&location);
    model->SetDevObject(teleport);
    AddPlacedObject(&location, model);
    location.DevObjects().Add(teleport);
    try {
        Parcon script(MemoryFileOpener(&files));
        if (script.Parse("t.tel", false)) teleport->ApplyScript(script.root);
        Parcon section(MemoryFileOpener(&files));
        if (section.Parse("s.txt", false)) {
            ParconCursor cursor(section.root);
            // A fileName key would read a file from the game's data: the fuzzed script stands for it.
            while (cursor.Next()) {
                if (!cursor.IsList()) continue;
                ParconCursor list(cursor.GetList());
                const char* key = list.ListName();
                if (key && std::strcmp(key, "fileName") == 0) continue;
                teleport->ReadProperty(list);
            }
        }
    } catch (const Exception&) {
        location.Free();
        SetCurrentLocation(nullptr);
        return 0;
    }

    const uint8_t* steps = zero2 ? zero2 + 1 : data + size;
    const size_t count = static_cast<size_t>(data + size - steps) / 2;
    GameObjectId travellerId;
    int callbacksSet = 0;
    finishes = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t op = steps[2 * i], arg = steps[2 * i + 1];
        GameObject* traveller = location.Objects()->Get(travellerId);
        switch (op % 14) {
        case 0:
            if (!traveller) {
                auto* body = new Object3D;
                body->kind |= kKindActor | (arg & 1 ? kKindHero : kKindEnemy);
                travellerId = location.Objects()->Add(body);
            }
            break;
        case 1:
            if (traveller) location.Objects()->Remove(traveller, true);
            break;
        case 2: teleport->Start(traveller); break;
        case 3: teleport->StartDirect(traveller); break;
        case 4: teleport->Begin(arg % 6, arg & 0x80 ? nullptr : "loc\\b.trn"); break;
        case 5: teleport->Do(); break;
        case 6:
            teleport->End();
            Check(teleport->state == DevTeleport::kActive && !teleport->Traveller());
            break;
        case 7: teleport->Abort(); break;
        case 8: {
            const bool arriving = teleport->state & DevTeleport::kArriving;
            teleport->Reset();
            // An arrival's reset spends the callback.
            Check(teleport->state == DevTeleport::kActive && !(arriving && teleport->HasFinishCallback()));
            break;
        }
        case 9: teleport->OnModelUpdate(); break;
        case 10: teleport->SetActive(arg & 1); break;
        case 11: teleport->SetDestination(arg & 1 ? "loc\\c.trn" : nullptr); break;
        case 12:
            teleport->SetFinishCallback([](DevTeleport&) { ++finishes; });
            ++callbacksSet;
            break;
        case 13: {
            S_DEV_TEL record;
            record.active = arg & 1;
            record.running = (arg >> 1) & 1;
            teleport->RestoreState(record);
            break;
        }
        }
        // Only the bits the teleport defines, and never more finishes than callbacks given.
        Check((teleport->state & ~(DevTeleport::kActive | DevTeleport::kDeparting | DevTeleport::kArriving)) == 0);
        Check(finishes <= callbacksSet);
        Check(!teleport->Traveller() || teleport->Traveller() == location.Objects()->Get(travellerId));
    }
    teleport->End();
    Check(teleport->state == DevTeleport::kActive && !teleport->IsBusy());
    location.Free();
    SetCurrentLocation(nullptr);
    return 0;
}

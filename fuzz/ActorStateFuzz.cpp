// The hero's saved-game record (D_HER on D_ACT, with "actHiTech" and "hiTechRun") with every field taken from
// arbitrary bytes, put back on a loaded hero and linked; then the rest of the bytes as the lines of a hero's
// record (read, written, read again, restored and linked) and as the actor's lines of the object save text (" (trace)", the AI block, the Object3D lines), read and written again. Anything that
// crashes or hangs is a fault.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "RecordTextFuzz.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "items/Items.h"
#include "objects/LocationState.h"

namespace {

// Reads the input's bytes as fields, zeros once they run out.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    template <class T>
    T Next() {
        T value{};
        const size_t n = std::min(sizeof value, size - at);
        std::memcpy(&value, data + at, n);
        at += n;
        return value;
    }
    std::string Text(size_t most) {
        const size_t n = std::min<size_t>(Next<uint8_t>() % (most + 1), size - at);
        std::string text(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return text;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterActorClasses();
        RegisterItemClasses();
        RegisterObjectRecords();
        RegisterActorRecords();
        return true;
    }();
    (void)registered;
    Bytes in{data, size};
    HeroRecord record;
    record.experience = in.Next<int32_t>();
    record.freePoints = in.Next<int32_t>();
    record.hp = in.Next<float>();
    for (char& c : record.lastActAnim) c = in.Next<char>();  // no terminator need be there
    record.runMode = in.Next<uint8_t>();
    record.runKey = in.Next<uint8_t>();
    for (int32_t& p : record.points) p = in.Next<int32_t>();
    record.energy = in.Next<float>();
    record.energyBase = in.Next<float>();
    record.condition = in.Next<float>();
    record.conditionMax = in.Next<float>();
    record.exhausted = in.Next<uint8_t>();
    record.battery = in.Next<int32_t>();
    record.nextTarget = in.Next<int32_t>();
    record.aimTarget = in.Next<int32_t>();
    if (in.Next<uint8_t>() & 1) {
        GoTarget going;
        going.type = in.Next<int32_t>();
        going.objId = GameObjectId(in.Next<int32_t>());
        going.str = in.Text(32);
        record.goTarget = going;
    }
    for (int i = in.Next<uint8_t>() % 4; i > 0; --i) {
        InventoryEntry item(in.Next<uint32_t>());
        item.file = in.Text(24);
        item.savedId = in.Next<int32_t>();
        item.guiPlace.guiName = in.Text(8);
        item.guiPlace.placeName = in.Text(8);
        record.invItems.push_back(std::move(item));
    }
    record.selectedHiTech = in.Next<int32_t>();
    for (int i = in.Next<uint8_t>() % 4; i > 0; --i) record.hiTechRun.push_back(in.Next<int32_t>());
    Hero hero;
    // An item file that names an item class but is missing is the engine's fatal report.
    try {
        hero.RestoreState(record);
    } catch (const Exception&) {}
    LocationState links;
    auto target = std::make_unique<StateRecord>();
    target->savedId = record.nextTarget;
    target->pObject = &hero;
    links.AddRecord(std::move(target));
    hero.RestoreLinks(record, links);
    hero.AddExperience(1);

    // The rest of the bytes as the hero's record text: read, written and read again, then put back on a hero
    // and linked.
    const uint8_t* rest = data + std::min(in.at, size);
    const size_t restSize = size - std::min(in.at, size);
    if (auto read = fuzzrecord::ReadTwice("D_HER", rest, restSize)) {
        Hero restored;
        try {
            restored.RestoreState(*read);
            restored.RestoreLinks(*read, links);
        } catch (const Exception&) {}
    }

    const std::map<std::string, std::string> files{{"t", std::string(reinterpret_cast<const char*>(rest), restSize)}};
    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (!parcon.Parse("t", false)) return 0;
    } catch (const Exception&) {
        return 0;
    }
    Actor actor;
    actor.SetAi(std::make_unique<Ai>(actor));
    ParconCursor root(parcon.root);
    while (root.Next()) {
        if (!root.IsList()) continue;
        ParconCursor line(root.GetList());
        try {
            actor.LoadSavedProperty(line);
        } catch (const Exception&) {}
    }
    std::string text;
    actor.SaveProperties(text);
    return 0;
}

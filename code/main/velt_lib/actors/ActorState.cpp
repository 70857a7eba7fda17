#include "actors/ActorState.h"

#include <cstring>

#include "actors/GuiView.h"
#include "actors/Mine.h"
#include "actors/Missile.h"
#include "foundation/Log.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/LocationView.h"
#include "objects/Object3DState.h"
#include "script/ScriptHost.h"

namespace {

// The capture handle of a listed object of the location (its id); 0 for none or an object that is gone.
int32_t ListedId(LocationView* location, int32_t id, uint32_t kindMask = 0) {
    if (!location || !location->Objects() || id <= 0) return 0;
    return location->Objects()->Get(GameObjectId(id), true, kindMask) ? id : 0;
}

// A name worth keeping: something besides blanks and control characters.
bool HasVisibleCharacter(const char* text) {
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) > ' ') return true;
    return false;
}

// The items an actor saves, in the record's order: the attached ones (not the built-in weapon), then the
// backpack's; only those whose definition lets them be saved.
template <class Visit>
void ForEachSavedItem(const ActorEquipment& equipment, Visit visit) {
    for (const auto& attached : equipment.AttachedItems())
        if (attached->item && attached->item != equipment.StandardWeapon() && attached->item->Saved())
            visit(attached->item, true);
    for (const ItemView* item : equipment.Backpack())
        if (item && item->Saved()) visit(item, false);
}

}  // namespace

int32_t SavedItemHandle(const Actor& actor, const GameObject* item) {
    int32_t handle = 0, found = 0;
    ForEachSavedItem(actor.Equipment(), [&](const ItemView* saved, bool) {
        ++handle;
        if (saved == item && !found) found = handle;
    });
    return found;
}

int32_t Actor::CarriedItemHandle(const GameObject* item) const { return SavedItemHandle(*this, item); }

namespace {

// The item a destroyable object drops when it dies, as its record keeps it.
class SavedDropItem final : public SavedItemRef {
public:
    void Capture(const GameObject* item) override { CaptureSavedItem(saved, dynamic_cast<const ItemView*>(item)); }
    GameObject* Restore(LocationView* location) const override { return RestoreSavedItem(saved, location); }
    void Write(std::string& out, int indent, const char* key) const override { saved.Write(out, indent, key); }
    void ReadList(ParconCursor& list) override { saved.ReadList(list); }
    void CollectFiles(std::vector<std::string>& files) const override {
        if (saved.file) files.push_back(*saved.file);
    }

private:
    SavedObjectRef saved;
};

std::unique_ptr<SavedItemRef> NewSavedDropItem() { return std::make_unique<SavedDropItem>(); }

}  // namespace

ItemView* LoadItemFile(const char* file) {
    const char* dot = file ? std::strrchr(file, '.') : nullptr;
    ObjectConstructor construct = dot ? FindObjectClass(dot + 1) : nullptr;
    if (!construct) return nullptr;
    std::unique_ptr<GameObject> object(construct());
    if (!dynamic_cast<ItemView*>(object.get())) return nullptr;
    object->Load(file, false);
    return static_cast<ItemView*>(object.release());
}

void CaptureSavedItem(SavedObjectRef& saved, const ItemView* item) {
    saved.file.reset();
    saved.itemData = ItemStateData();
    if (!item) return;
    if (item->ClassFile()) saved.file = item->ClassFile();
    saved.itemData = ItemStateData::ForKind(item->kind);
    item->SaveItemData(saved.itemData);
}

ItemView* RestoreSavedItem(const SavedObjectRef& saved, LocationView* location) {
    if (!saved.file) return nullptr;
    std::unique_ptr<GameObject> object;
    if (location && location->Objects())
        object.reset(location->Objects()->CreateObject(saved.file->c_str(), nullptr, false));
    else
        object.reset(LoadItemFile(saved.file->c_str()));
    auto* item = dynamic_cast<ItemView*>(object.get());
    if (!item || !(item->kind & kKindItem)) return nullptr;
    object.release();
    item->LoadItemData(saved.itemData);
    return item;
}

bool CaptureGuiPlace(GuiPlaceLink& link, const ItemPictureView* picture) {
    GuiPlaceLink found;
    if (!picture || !picture->SavedPlace(found.guiName, found.placeName, found.placePos) || !found.IsSet())
        return false;
    link = std::move(found);
    return true;
}

bool RestoreGuiPlace(const GuiPlaceLink& link, ItemPictureView* picture, Actor* owner) {
    if (!link.IsSet() || !picture || !picture->LinkedItem()) return false;
    if (!owner) owner = picture->LinkedItem()->Owner();
    if (!owner) return false;
    GuiPanelView* panel = owner->GetPanel(link.guiName.c_str());
    ItemPlaceView* place = panel ? panel->FindPlace(link.placeName.c_str()) : nullptr;
    return place && place->PutAt(picture, link.placePos) != 0;
}

ItemView* ActorRecord::FindItem(int32_t handle, uint32_t kindBits, bool attached) const {
    for (const InventoryEntry& entry : attached ? attItems : invItems)
        if (entry.item && entry.savedId == handle && (!kindBits || (entry.item->kind & kindBits))) return entry.item;
    return nullptr;
}

void ActorRecord::CollectFiles(std::vector<std::string>& files) const {
    MovingObjectRecord::CollectFiles(files);
    for (const auto* entries : {&attItems, &invItems})
        for (const InventoryEntry& entry : *entries)
            if (entry.file) files.push_back(*entry.file);
}

StateRecord* Actor::NewStateRecord() const { return new ActorRecord(); }

void Actor::SaveState(StateRecord& base) const {
    MovingObject::SaveState(base);
    auto* record = dynamic_cast<ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    const ItemView* standard = Equipment().StandardWeapon();
    record->attItems.clear();
    record->invItems.clear();
    // An item's handle is its place among the items saved (from 1): unique within the record, which is all
    // the hero's hi-tech lines need.
    int32_t handle = 0;
    ForEachSavedItem(Equipment(), [&](const ItemView* item, bool attached) {
        InventoryEntry entry;
        CaptureSavedItem(entry, item);
        if (!CaptureGuiPlace(entry.guiPlace, item->Picture())) entry.guiPlace = GuiPlaceLink();
        entry.savedId = ++handle;
        (attached ? record->attItems : record->invItems).push_back(std::move(entry));
    });
    record->weapon.reset();
    // The item list hands out its items unchanged; asking for the weapon's side changes nothing.
    if (const WeaponView* weapon = standard ? const_cast<ItemView*>(standard)->AsWeapon() : nullptr)
        record->weapon = StandardWeaponState{weapon->damageMin, weapon->damageMax, weapon->energyType};
    record->battery = Equipment().CountBatteries();
    record->goTarget.reset();
    if (state == kStateGoing) {
        GoTarget kept = goTarget.Target();
        if (kept.objId.Value() > 0) kept.objId = GameObjectId(ListedId(location, kept.objId.Value()));
        record->goTarget = kept;
    }
    record->nextTarget = ListedId(location, combat.NextTarget().Value());
    std::memset(record->lastActAnim, 0, sizeof record->lastActAnim);
    if (HasVisibleCharacter(lastActAnim)) std::memcpy(record->lastActAnim, lastActAnim, sizeof record->lastActAnim);
    motion.SaveState(*record);
    Stats().SaveState(*record);
    record->ai.reset();
    if (ai) {
        record->ai.emplace();
        ai->SaveState(*record->ai);
    }
    combat.SaveState(*record);
    record->aimTarget = ListedId(location, combat.AimTarget().Value());
}

void Actor::RestoreState(const StateRecord& base) {
    MovingObject::RestoreState(base);
    const auto* record = dynamic_cast<const ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    if (record->lastActAnim[0]) {
        std::memcpy(lastActAnim, record->lastActAnim, sizeof lastActAnim);
        lastActAnim[kLastAnimChars] = 0;
    }
    motion.RestoreState(*record);
    Stats().RestoreState(*record);
    if (ai && record->ai) ai->RestoreState(*record->ai);
    combat.RestoreState(*record);

    // Putting the items back must not replay what equipping does in play (idling, animations, sounds). Each
    // goes back into the panel place its picture sat in, which hands it to the actor; one that finds no place
    // (no panel of that name, or an actor without panels) is attached or carried as it was.
    restoring = 1;
    auto restoreEntry = [this](const InventoryEntry& entry, bool attach) {
        entry.item = RestoreSavedItem(entry, location);
        ItemView* item = entry.item;
        if (!item) return;
        if (item->Picture() && RestoreGuiPlace(entry.guiPlace, item->Picture(), this) && item->Owner() == this) return;
        if (attach) {
            if (Equipment().AttachItem(item)) return;
        } else {
            // The answer is the actor's id, -1 for an actor outside any list: ownership tells whether it took it.
            Equipment().AddItem(item);
            if (item->Owner() == this) return;
        }
        entry.item = nullptr;
        delete item;
    };
    for (const InventoryEntry& entry : record->attItems) restoreEntry(entry, true);
    for (const InventoryEntry& entry : record->invItems) restoreEntry(entry, false);
    // The weapon in hand is the attached one (the built-in weapon when none is).
    for (const InventoryEntry& entry : record->attItems)
        if (entry.item && (entry.item->kind & kKindWeapon) && entry.item->Owner() == this &&
            Equipment().EquippedWeapon() != entry.item) {
            Equipment().EquipWeapon(entry.item);
            break;
        }
    if (record->weapon && Equipment().StandardWeapon()) {
        Equipment().ReapplyWeaponEnergyLayer(false);
        if (WeaponView* weapon = Equipment().StandardWeapon()->AsWeapon()) {
            weapon->damageMin = record->weapon->damageMin;
            weapon->damageMax = record->weapon->damageMax;
            weapon->SetEnergyType(record->weapon->energy);
        }
        Equipment().ReapplyWeaponEnergyLayer(true);
    }
    restoring = 0;
    Equipment().SetBatteries(record->battery);
    Stats().ComputeCharacteristics();
    RecalcStats();
    Stats().SetHp(record->hp);
    Stats().SetEnergy(record->energy);
}

void Actor::RestoreLinks(const StateRecord& base, const LocationState& state) {
    MovingObject::RestoreLinks(base, state);
    const auto* record = dynamic_cast<const ActorRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordActor)) return;
    goTarget.Clear();
    if (record->goTarget) {
        GoTarget going = *record->goTarget;
        if (going.objId.Value() > 0) going.objId = GameObjectId(state.MapSavedId(going.objId.Value(), 0));
        if (going.stId.Value() > 0) going.stId = DevObjectId(state.MapSavedStatic(going.stId.Value(), 0));
        // A saved game is a file players share: on arrival only a function the game's own scripts defined is
        // called, never one of the host's or a library's.
        if (going.type == GoTarget::kCallScript && !ScriptDefinedFunction(going.str.c_str())) {
            if (appLog)
                appLog->Printf("Saved walk target calls \"%s\", which the game's scripts do not define: dropped\n",
                               going.str.c_str());
        } else {
            goTarget.Resume(going);
        }
    }
    combat.SetNextTarget(GameObjectId(record->nextTarget > 0 ? state.MapSavedId(record->nextTarget, 0) : 0));
    combat.AimAt(GameObjectId(record->aimTarget > 0 ? state.MapSavedId(record->aimTarget, 0) : 0));
}

void RegisterActorRecords() {
    static constexpr StateRecordKind kKinds[] = {
        {MissileRecord::kTag, kSavedMissile, MakeStateRecord<MissileRecord>},
        {HeroRecord::kTag, kSavedHero, MakeStateRecord<HeroRecord>},
        {"D_NPC", kSavedNpc, nullptr},
        {"D_ENE", kSavedEnemy, nullptr},
        {ActorRecord::kTag, kSavedActor, MakeStateRecord<ActorRecord>},
        {MineRecord::kTag, kSavedMine, MakeStateRecord<MineRecord>},
    };
    RegisterStateRecordKinds(kKinds);
    RegisterSavedItemRefMaker(NewSavedDropItem);
}

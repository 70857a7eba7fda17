#include "items/Item.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "actors/ActorsHooks.h"
#include "actors/GuiView.h"
#include "foundation/AppState.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "items/ItemGenerator.h"
#include "items/ItemRecord.h"
#include "items/ItemText.h"
#include "location/Location.h"
#include "models/CoreModel.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

Item::~Item() { Item::Unload(); }

bool Item::Load(const char* file, bool skipProperties) {
    Unload();
    Object3D::Load(file, true);
    if (loaded && !skipProperties) {
        if (file) LoadProperties(file);
        AfterLoad();
    }
    return loaded != 0;
}

void Item::Unload() {
    if (pGuiObject) {
        pGuiObject->LinkItem(nullptr);
        pGuiObject->Detach();
        delete pGuiObject;
        pGuiObject = nullptr;
    }
    dropGroundSnd.clear();
    dropThrowSnd.clear();
    subModels.clear();
    Object3D::Unload();
}

bool Item::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Item> kKeys[] = {
        {"subModel",
         [](Item& o, ParconCursor& c) {
             // A name or file written as a sub-list makes no record.
             const char* name = c.NextString(true, nullptr);
             if (!name || c.IsList()) return;
             const char* file = c.NextString(true, nullptr);
             if (!file || c.IsList()) return;
             const uint8_t visible = c.HasNextValue() ? (c.NextInt(true, 1) != 0 ? 1 : 0) : 1;
             SubModelRecord record{name, file, nullptr, visible};
             if (coreModelCache) record.model.reset(coreModelCache->CreateModelInstance(file));
             o.subModels.push_back(std::move(record));
         }},
        {"itemType", [](Item& o, ParconCursor& c) { o.itemType = ItemTypeFromName(c.NextString(true, ""), false); }},
        {"animCode", [](Item& o, ParconCursor& c) { o.animCode = EnergyTagFromText(c.NextString(true, "")); }},
        {"guiObject", [](Item& o, ParconCursor& c) { o.CreateGuiObject(c.list); }},
        {"dropGroundSnd", [](Item& o, ParconCursor& c) { o.dropGroundSnd = c.NextString(true, ""); }},
        {"dropThrowSnd", [](Item& o, ParconCursor& c) { o.dropThrowSnd = c.NextString(true, ""); }},
        {"hideMissileOnGround",
         [](Item& o, ParconCursor& c) { o.hideMissileOnGround = c.NextInt(true, 0) != 0 ? 1 : 0; }},
        {"randomQuantity",
         [](Item& o, ParconCursor& c) {
             const int32_t min = c.NextInt(true, 0);
             o.quantity = RandomInt(min, c.NextInt(true, 0));
         }},
        {"value",
         [](Item& o, ParconCursor& c) {
             const int32_t min = c.NextInt(true, 0);
             const int32_t max = c.NextIntOr(min);
             o.basePrice = RandomInt(min, max);
             o.fullPrice = o.basePrice;
             // A range whose middle is 0 has no scale to measure against: full quality.
             const double middle = (static_cast<double>(min) + max) * 0.5;  // wide: the ends may be far apart
             o.quality = middle != 0 ? static_cast<float>(o.basePrice / middle) : 1.0f;
         }},
        {"require",
         [](Item& o, ParconCursor& c) {
             o.requireChar = CharacteristicFromName(c.NextString(true, ""));
             o.requireValue = c.NextInt(true, 0);
         }},
        {"property",
         [](Item& o, ParconCursor& c) {
             o.propertyKind = PropertyFromName(c.NextString(true, ""));
             o.propertyValue = static_cast<float>(c.NextInt(true, 0));
             o.fullPrice = itemGenerator.PriceWithProperty(o, o.basePrice, true);
         }},
        {"save", [](Item& o, ParconCursor& c) { o.save = c.NextInt(true, 0) != 0 ? 1 : 0; }},
        {"specialPriceFactor", [](Item& o, ParconCursor& c) { o.specialPriceFactor = c.NextFloat(true, 0); }},
        {"addFightFactor", [](Item& o, ParconCursor& c) { o.addFightFactor = c.NextFloat(true, 0); }},
    };
    if (const ParconKey<Item>* key = FindParconKey(kKeys, cursor.ListName())) {
        key->read(*this, cursor);
        return true;
    }
    return Object3D::LoadProperty(cursor);
}

void Item::CreateGuiObject(const ParconList* list) {
    if (pGuiObject) {
        pGuiObject->LinkItem(nullptr);
        pGuiObject->Detach();
        delete pGuiObject;
        pGuiObject = nullptr;
    }
    if (!guiViewHooks.newItemPicture) return;
    pGuiObject = guiViewHooks.newItemPicture(list);
    if (pGuiObject) pGuiObject->LinkItem(this);
}

void Item::ShowGroundPose(float blendIn) {
    if (!model) return;
    PlayAnimByName("ground", blendIn, 10.0f, 1.0f, false);
    if (hideMissileOnGround) Attachments().SetHidden("missile", true);
}

void Item::AfterLoad() {
    Object3D::AfterLoad();
    if (pGuiObject && pGuiObject->ClassMask() == 0) pGuiObject->SetClassMask(ItemClassBits(itemType));
    if (model) {
        hasDropAnim = model->coreModel && model->coreModel->FindAnim("drop", 0, 0, -1, -1) ? 1 : 0;
        ShowGroundPose(0);
    }
    if (requireChar != kCharNone) requireValue = NearestDown(static_cast<double>(requireValue) * quality);
    if (propertyKind != kPropNone) propertyValue = static_cast<float>(NearestDown(propertyValue * quality));
}

void Item::ApplyRoll(const ItemRoll& roll) {
    quantity = roll.quantity;
    maxDurability = static_cast<float>(roll.maxDurability);
    if (maxDurability > 0) {
        const float drawn = RandomFloat(0.25f * maxDurability, 0.65f * maxDurability);
        durability =
            static_cast<float>(std::max(std::min(maxDurability, 2.0f), static_cast<float>(NearestDown(drawn))));
    } else {
        durability = maxDurability;
    }
    switch (roll.specialKind) {
    case kSpecialChangeStrDex: changeMask = 3; break;
    case kSpecialChangeStrKnow: changeMask = 5; break;
    case kSpecialChangeDexKnow: changeMask = 6; break;
    default: break;
    }
    basePrice = roll.price;
    requireChar = roll.requireChar;
    requireValue = roll.requireValue;
    propertyKind = roll.propertyKind < 0 ? kPropNone : roll.propertyKind;
    propertyValue = static_cast<float>(roll.propertyValue);
    fullPrice = itemGenerator.PriceWithProperty(*this, basePrice, true);
    SetUnidentified(propertyKind < 14 && propertyValue > 0);
}

void Item::SetUnidentified(bool flag) {
    unidentified = flag ? 1 : 0;
    UpdatePrice();
    // Worn, its property counts (or stops counting) at once.
    if (pOwner && pOwner->Equipment().FindAttached(this)) {
        pOwner->Stats().ComputeCharacteristics();
        pOwner->RecalcStats();
    }
}

void Item::UpdatePrice() {
    tradePrice = unidentified ? basePrice : fullPrice;
    sellValue = TruncToInt(std::ceil(tradePrice / 4.0));
}

int32_t Item::RepairCost() const {
    if (maxDurability <= 0) return 0;
    return TruncToInt(static_cast<double>(BaseRepairValue()) * (maxDurability - durability) / maxDurability);
}

int32_t Item::GetPrice() const { return cheatSuperItems ? 0 : tradePrice; }

int32_t Item::GetCurrentPrice() const {
    if (maxDurability <= 0) return sellValue;
    return TruncToInt(std::max(durability, 0.0f) / maxDurability * static_cast<float>(sellValue));
}

std::string Item::GetRequirementText() const {
    if (requireChar >= 4 || requireChar < 0 || requireValue <= 15) return {};
    const char* name = localTable.Get((std::string("c.") + CharacteristicToName(requireChar)).c_str(), true);
    if (!name) return {};
    const std::string nameText = name;  // the next lookup may reuse the table's result buffer
    const char* format = CheckedItemFormat("c._req", "si");
    return format ? FormatItemLine(format, nameText.c_str(), requireValue) : std::string();
}

bool Item::AppendPropertyText(std::string& text) const {
    if (propertyKind < 0 || propertyKind >= kPropCount) return false;
    const char* found = localTable.Get((std::string("c._add_") + PropertyToName(propertyKind)).c_str(), true);
    if (!found) return false;
    const std::string name = found;
    const bool percent = IsPercentProperty(propertyKind);
    const char* key =
        propertyValue > 0 ? (percent ? "c._addPropP" : "c._addProp") : (percent ? "c._subPropP" : "c._subProp");
    const int32_t whole = TruncToInt(propertyValue);
    const int32_t n = whole == INT32_MIN ? INT32_MAX : std::abs(whole);
    if (const char* format = CheckedItemFormat(key, "is")) {
        AppendDescriptionLine(text, FormatItemLine(format, n, name.c_str()), "|");
        return true;
    }
    // The second-underscore form takes its arguments the other way round.
    const std::string swappedKey = std::string("c.__") + (key + 3);
    if (const char* format = CheckedItemFormat(swappedKey.c_str(), "si")) {
        AppendDescriptionLine(text, FormatItemLine(format, name.c_str(), n), "|");
        return true;
    }
    return false;
}

void Item::AppendDurabilityText(std::string& text) const {
    if (maxDurability <= 0) return;
    if (const char* format = CheckedItemFormat("c._durablity", "ii"))
        AppendDescriptionLine(text, FormatItemLine(format, NearestDown(durability), NearestDown(maxDurability)),
                              "    ");
}

std::string Item::GetDescription() const {
    std::string text;
    AppendDurabilityText(text);
    return text;
}

void Item::SaveItemData(ItemStateData& data) const {
    data.quantity = quantity;
    data.price = basePrice;
    data.requireChar = requireChar;
    data.requireValue = requireValue;
    data.propertyKind = propertyKind;
    data.propertyValue = TruncToInt(propertyValue);
    data.maxDurability = maxDurability;
    data.durability = durability;
    data.unidentified = unidentified;
}

void Item::LoadItemData(const ItemStateData& data) {
    SetQuantity(data.quantity);
    basePrice = data.price;
    requireChar = data.requireChar;
    requireValue = data.requireValue;
    propertyKind = data.propertyKind;
    propertyValue = static_cast<float>(data.propertyValue);
    durability = data.durability;
    maxDurability = data.maxDurability;
    fullPrice = itemGenerator.PriceWithProperty(*this, basePrice, true);
    SetUnidentified(data.unidentified != 0);
}

StateRecord* Item::NewStateRecord() const { return new ItemRecord(kind); }

void Item::SaveState(StateRecord& record) const {
    Object3D::SaveState(record);
    auto* itemRecord = dynamic_cast<ItemRecord*>(&record);
    if (!itemRecord || !(itemRecord->typeFlags & kRecordItem)) return;
    if (itemRecord->data) SaveItemData(*itemRecord->data);
    itemRecord->guiPlace.emplace();
    if (!CaptureGuiPlace(*itemRecord->guiPlace, pGuiObject)) itemRecord->guiPlace.reset();
}

void Item::RestoreState(const StateRecord& record) {
    Object3D::RestoreState(record);
    const auto* itemRecord = dynamic_cast<const ItemRecord*>(&record);
    if (!itemRecord || !(itemRecord->typeFlags & kRecordItem)) return;
    if (itemRecord->data) LoadItemData(*itemRecord->data);
    if (itemRecord->guiPlace && pGuiObject) RestoreGuiPlace(*itemRecord->guiPlace, pGuiObject, nullptr);
}

SceneObject* Item::Clone() const { return CloneAs<Item>(); }

void Item::CopyFrom(const SceneObject& prototype) {
    Object3D::CopyFrom(prototype);
    if (const auto* other = dynamic_cast<const Item*>(&prototype)) CopyFields(*other);
}

void Item::CopyFields(const Item& prototype) {
    if (pGuiObject) {
        pGuiObject->Detach();
        delete pGuiObject;
        pGuiObject = nullptr;
    }
    if (prototype.pGuiObject) {
        pGuiObject = prototype.pGuiObject->Copy();
        if (pGuiObject) pGuiObject->LinkItem(this);
    }
    dropGroundSnd = prototype.dropGroundSnd;
    dropThrowSnd = prototype.dropThrowSnd;
    throwSound = 0;
    itemType = prototype.itemType;
    animCode = prototype.animCode;
    spinSpeed = prototype.spinSpeed;
    subModels.clear();
    for (const SubModelRecord& record : prototype.subModels) {
        SubModelRecord copy{record.name, record.file, nullptr, record.visible};
        if (coreModelCache && !record.file.empty())
            copy.model.reset(coreModelCache->CreateModelInstance(record.file.c_str()));
        subModels.push_back(std::move(copy));
    }
    hasDropAnim = prototype.hasDropAnim;
    hideMissileOnGround = prototype.hideMissileOnGround;
    ShowGroundPose(0.2f);
    quantity = prototype.quantity;
    basePrice = prototype.basePrice;
    fullPrice = prototype.fullPrice;
    tradePrice = prototype.tradePrice;
    sellValue = prototype.sellValue;
    quality = prototype.quality;
    specialPriceFactor = prototype.specialPriceFactor;
    addFightFactor = prototype.addFightFactor;
    requireChar = prototype.requireChar;
    requireValue = prototype.requireValue;
    propertyKind = prototype.propertyKind;
    propertyValue = prototype.propertyValue;
    maxDurability = prototype.maxDurability;
    durability = prototype.durability;
    changeMask = prototype.changeMask;
    SetUnidentified(prototype.unidentified != 0);
    save = prototype.save;
}

namespace {

// An item's record read from a saved game: its kind and item data come with its lines.
StateRecord* MakeItemRecord() { return new ItemRecord(0); }

}  // namespace

void RegisterItemRecords() {
    static constexpr StateRecordKind kKinds[] = {
        {"D_HI", kSavedHiTech, nullptr},
        {"D_ARM", kSavedArmour, nullptr},
        {"D_WEAP", kSavedWeapon, nullptr},
        {ItemRecord::kTag, kSavedItem, MakeItemRecord},
    };
    RegisterStateRecordKinds(kKinds);
}

/*
 * Fills an item from a definition, a generator's roll, a prototype or a saved record, and derives
 * its prices and texts from the same few fields. Load reads the keys through LoadProperty and then
 * calls AfterLoad, which scales requirement and property by the quality drawn with the price.
 * ApplyRoll, LoadItemData and CopyFields set those fields directly and call SetUnidentified near
 * the end, because it runs UpdatePrice, which needs basePrice and fullPrice in place. SaveState
 * and RestoreState wrap the item data and the picture's place in the GUI around the base object's
 * record. The item owns its picture and deletes it on unload or replacement.
 */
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

// Derived parts are already destroyed here, so the item's own Unload is named outright.
Item::~Item() { Item::Unload(); }

bool Item::Load(const char* file, bool skipProperties) {
    Unload();
    // The base is told to skip the properties; they are read below, once, and AfterLoad then runs
    // in the version of the actual class.
    Object3D::Load(file, true);
    if (loaded && !skipProperties) {
        if (file) LoadProperties(file);
        AfterLoad();
    }
    return loaded != 0;
}

void Item::Unload() {
    if (Picture()) {
        // The link back to this item is cut before the picture is detached and deleted.
        Picture()->LinkItem(nullptr);
        Picture()->Detach();
        delete Picture();
        SetPicture(nullptr);
    }
    dropGroundSnd.clear();
    dropThrowSnd.clear();
    SubModels().clear();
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
             // A missing third value means visible; any number but 0 does too.
             const uint8_t visible = c.HasNextValue() ? (c.NextInt(true, 1) != 0 ? 1 : 0) : 1;
             SubModelRecord record{name, file, nullptr, visible};
             // Without a model cache the record is still kept, with a null model.
             if (coreModelCache) record.model.reset(coreModelCache->CreateModelInstance(file));
             o.SubModels().push_back(std::move(record));
         }},
        {"itemType", [](Item& o, ParconCursor& c) { o.SetItemType(ItemTypeFromName(c.NextString(true, ""), false)); }},
        {"animCode", [](Item& o, ParconCursor& c) { o.SetAnimCode(EnergyTagFromText(c.NextString(true, ""))); }},
        {"guiObject", [](Item& o, ParconCursor& c) { o.CreateGuiObject(c.list); }},
        {"dropGroundSnd", [](Item& o, ParconCursor& c) { o.dropGroundSnd = c.NextString(true, ""); }},
        {"dropThrowSnd", [](Item& o, ParconCursor& c) { o.dropThrowSnd = c.NextString(true, ""); }},
        {"hideMissileOnGround",
         [](Item& o, ParconCursor& c) { o.hideMissileOnGround = c.NextInt(true, 0) != 0 ? 1 : 0; }},
        {"randomQuantity",
         [](Item& o, ParconCursor& c) {
             // Read in a statement of its own: C++ does not fix the order in which arguments are
             // evaluated, so two reads inside the call could swap the bounds.
             const int32_t min = c.NextInt(true, 0);
             o.StoreQuantity(RandomInt(min, c.NextInt(true, 0)));
         }},
        {"value",
         [](Item& o, ParconCursor& c) {
             const int32_t min = c.NextInt(true, 0);
             // A single number serves as both ends of the range.
             const int32_t max = c.NextIntOr(min);
             o.basePrice = RandomInt(min, max);
             o.fullPrice = o.basePrice;
             // A range whose middle is 0 has no scale to measure against: full quality.
             const double middle = (static_cast<double>(min) + max) * 0.5;  // wide: the ends may be far apart
             // Quality is the drawn price measured against the middle of the range: for 50 to 150
             // the middle is 100, so a draw of 75 gives 0.75. AfterLoad applies it to requirement
             // and property.
             o.quality = middle != 0 ? static_cast<float>(o.basePrice / middle) : 1.0f;
         }},
        {"require",
         [](Item& o, ParconCursor& c) {
             o.SetRequireChar(CharacteristicFromName(c.NextString(true, "")));
             o.SetRequireValue(c.NextInt(true, 0));
         }},
        {"property",
         [](Item& o, ParconCursor& c) {
             o.SetPropertyKind(PropertyFromName(c.NextString(true, "")));
             o.SetPropertyValue(static_cast<float>(c.NextInt(true, 0)));
             // Works from the base price read so far, while "value" sets fullPrice back to the
             // base price. "value" therefore has to stand before "property" in a definition.
             o.fullPrice = itemGenerator.PriceWithProperty(o, o.basePrice, true);
         }},
        {"save", [](Item& o, ParconCursor& c) { o.SetSaved(c.NextInt(true, 0) != 0 ? 1 : 0); }},
        {"specialPriceFactor", [](Item& o, ParconCursor& c) { o.specialPriceFactor = c.NextFloat(true, 0); }},
        {"addFightFactor", [](Item& o, ParconCursor& c) { o.SetAddedFightFactor(c.NextFloat(true, 0)); }},
    };
    // The item's own keys are tried first; whatever they do not cover goes to Object3D.
    if (const ParconKey<Item>* key = FindParconKey(kKeys, cursor.ListName())) {
        key->read(*this, cursor);
        return true;
    }
    return Object3D::LoadProperty(cursor);
}

void Item::CreateGuiObject(const ParconList* list) {
    if (Picture()) {
        Picture()->LinkItem(nullptr);
        Picture()->Detach();
        delete Picture();
        SetPicture(nullptr);
    }
    // The old picture is gone by now, so without the hook the item is left with none.
    if (!guiViewHooks.newItemPicture) return;
    SetPicture(guiViewHooks.newItemPicture(list));
    if (Picture()) Picture()->LinkItem(this);
}

void Item::ShowGroundPose(float blendIn) {
    if (!model) return;
    PlayAnimByName("ground", blendIn, 10.0f, 1.0f, false);
    if (hideMissileOnGround) Attachments().SetHidden("missile", true);
}

// Runs once per load, after the keys, since the scaling below overwrites its own input and a
// second run would scale again. CopyFields copies the values already scaled and does not come
// through here.
void Item::AfterLoad() {
    Object3D::AfterLoad();
    // A class mask the picture already has is kept; only an empty one is filled from the item
    // type.
    if (Picture() && Picture()->ClassMask() == 0) Picture()->SetClassMask(ItemClassBits(ItemType()));
    if (model) {
        hasDropAnim = model->coreModel && model->coreModel->FindAnim("drop", 0, 0, -1, -1) ? 1 : 0;
        ShowGroundPose(0);
    }
    // At quality 0.75 a requirement of 30 becomes 22.5, and the exact half goes down to 22.
    if (RequireChar() != kCharNone) SetRequireValue(NearestDown(static_cast<double>(RequireValue()) * quality));
    if (PropertyKind() != kPropNone) SetPropertyValue(static_cast<float>(NearestDown(PropertyValue() * quality)));
}

void Item::ApplyRoll(const ItemRoll& roll) {
    StoreQuantity(roll.quantity);
    SetMaxDurability(static_cast<float>(roll.maxDurability));
    if (MaxDurability() > 0) {
        // The item starts worn, at 25 to 65 percent of its maximum, rounded but not below 2, or
        // below the maximum where that is smaller. With a maximum of 40 the draw lies between 10
        // and 26; with 4, a draw of 1.2 rounds to 1 and is lifted to 2; with 1 the result is 1.
        const float drawn = RandomFloat(0.25f * MaxDurability(), 0.65f * MaxDurability());
        SetDurability(
            static_cast<float>(std::max(std::min(MaxDurability(), 2.0f), static_cast<float>(NearestDown(drawn)))));
    } else {
        SetDurability(MaxDurability());
    }
    // The masks combine bit 1 for Str, 2 for Dex and 4 for Know, so StrKnow is 1 + 4 = 5. Another
    // kind leaves the mask as it was.
    switch (roll.specialKind) {
    case kSpecialChangeStrDex: SetChangeMask(3); break;
    case kSpecialChangeStrKnow: SetChangeMask(5); break;
    case kSpecialChangeDexKnow: SetChangeMask(6); break;
    default: break;
    }
    basePrice = roll.price;
    SetRequireChar(roll.requireChar);
    SetRequireValue(roll.requireValue);
    SetPropertyKind(roll.propertyKind < 0 ? kPropNone : roll.propertyKind);
    SetPropertyValue(static_cast<float>(roll.propertyValue));
    // The item itself is handed over for pricing, so its property has to be set before this call.
    fullPrice = itemGenerator.PriceWithProperty(*this, basePrice, true);
    // Comes last because it also refreshes the trade and sell prices. A property of zero or less
    // leaves the item identified.
    SetUnidentified(PropertyKind() < 14 && PropertyValue() > 0);
}

void Item::SetUnidentified(bool flag) {
    StoreUnidentified(flag ? 1 : 0);
    // Needs the new flag, which decides the price to trade at.
    UpdatePrice();
    // Worn, its property counts (or stops counting) at once.
    if (Owner() && Owner()->Equipment().FindAttached(this)) {
        Owner()->Stats().ComputeCharacteristics();
        Owner()->RecalcStats();
    }
}

// An unidentified item trades at its base price, so the price does not give the property away.
// With base 100 and full 250 it trades at 100 and sells for 25; once identified it trades at 250
// and sells for 62.5, rounded up to 63.
void Item::UpdatePrice() {
    tradePrice = Unidentified() ? basePrice : fullPrice;
    sellValue = TruncToInt(std::ceil(tradePrice / 4.0));
}

// Half the full price times the share of durability lost: full price 200 and durability 10 of 40
// give 100 * 30 / 40 = 75. An item without a maximum does not wear, costs 0 and is kept out of the
// division.
int32_t Item::RepairCost() const {
    if (MaxDurability() <= 0) return 0;
    return TruncToInt(static_cast<double>(BaseRepairValue()) * (MaxDurability() - Durability()) / MaxDurability());
}

int32_t Item::GetPrice() const { return cheatSuperItems ? 0 : tradePrice; }

// With a sell value of 63 and durability 10 of 40, 15.75 is cut to 15. Durability below zero
// counts as zero, so the price never turns negative from wear; an item without a maximum keeps its
// full sell value.
int32_t Item::GetCurrentPrice() const {
    if (MaxDurability() <= 0) return sellValue;
    return TruncToInt(std::max(Durability(), 0.0f) / MaxDurability() * static_cast<float>(sellValue));
}

std::string Item::GetRequirementText() const {
    // Only kinds 0 to 3 have a line, and only from a value of 16 on; 15 or less is not mentioned.
    if (RequireChar() >= 4 || RequireChar() < 0 || RequireValue() <= 15) return {};
    const char* name = localTable.Get((std::string("c.") + CharacteristicToName(RequireChar())).c_str(), true);
    if (!name) return {};
    const std::string nameText = name;  // the next lookup may reuse the table's result buffer
    const char* format = CheckedItemFormat("c._req", "si");
    return format ? FormatItemLine(format, nameText.c_str(), RequireValue()) : std::string();
}

bool Item::AppendPropertyText(std::string& text) const {
    if (PropertyKind() < 0 || PropertyKind() >= kPropCount) return false;
    const char* found = localTable.Get((std::string("c._add_") + PropertyToName(PropertyKind())).c_str(), true);
    if (!found) return false;
    // Copied for the same reason as in GetRequirementText: more lookups follow.
    const std::string name = found;
    const bool percent = IsPercentProperty(PropertyKind());
    const char* key =
        PropertyValue() > 0 ? (percent ? "c._addPropP" : "c._addProp") : (percent ? "c._subPropP" : "c._subProp");
    // The sign is carried by the choice of the add or sub text, so the number is printed without
    // it: -3.7 is cut to -3 and shown as 3. The lowest 32-bit value has no positive counterpart,
    // hence the replacement.
    const int32_t whole = TruncToInt(PropertyValue());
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
    if (MaxDurability() <= 0) return;
    if (const char* format = CheckedItemFormat("c._durablity", "ii"))
        AppendDescriptionLine(text, FormatItemLine(format, NearestDown(Durability()), NearestDown(MaxDurability())),
                              "    ");
}

std::string Item::GetDescription() const {
    std::string text;
    AppendDurabilityText(text);
    return text;
}

void Item::SaveItemData(ItemStateData& data) const {
    data.quantity = Quantity();
    // Only the base price is stored; LoadItemData rebuilds the full, trade and sell prices from
    // it, the property and the unidentified flag.
    data.price = basePrice;
    data.requireChar = RequireChar();
    data.requireValue = RequireValue();
    data.propertyKind = PropertyKind();
    data.propertyValue = TruncToInt(PropertyValue());
    data.maxDurability = MaxDurability();
    data.durability = Durability();
    data.unidentified = Unidentified();
}

void Item::LoadItemData(const ItemStateData& data) {
    SetQuantity(data.quantity);
    basePrice = data.price;
    SetRequireChar(data.requireChar);
    SetRequireValue(data.requireValue);
    SetPropertyKind(data.propertyKind);
    SetPropertyValue(static_cast<float>(data.propertyValue));
    SetDurability(data.durability);
    SetMaxDurability(data.maxDurability);
    // Kind and value of the property must be restored by now, and SetUnidentified must come after,
    // as it picks between the two prices.
    fullPrice = itemGenerator.PriceWithProperty(*this, basePrice, true);
    SetUnidentified(data.unidentified != 0);
}

StateRecord* Item::NewStateRecord() const { return new ItemRecord(kind); }

void Item::SaveState(StateRecord& record) const {
    Object3D::SaveState(record);
    auto* itemRecord = dynamic_cast<ItemRecord*>(&record);
    // A record of another sort still gets the base object's state; only the item's part is left
    // out.
    if (!itemRecord || !(itemRecord->typeFlags & kRecordItem)) return;
    if (itemRecord->data) SaveItemData(*itemRecord->data);
    itemRecord->guiPlace.emplace();
    // The place is filled directly in the record and dropped again when nothing could be captured,
    // so RestoreState sees an empty one and leaves the picture where it is.
    if (!CaptureGuiPlace(*itemRecord->guiPlace, Picture())) itemRecord->guiPlace.reset();
}

void Item::RestoreState(const StateRecord& record) {
    Object3D::RestoreState(record);
    const auto* itemRecord = dynamic_cast<const ItemRecord*>(&record);
    if (!itemRecord || !(itemRecord->typeFlags & kRecordItem)) return;
    if (itemRecord->data) LoadItemData(*itemRecord->data);
    if (itemRecord->guiPlace && Picture()) RestoreGuiPlace(*itemRecord->guiPlace, Picture(), nullptr);
}

SceneObject* Item::Clone() const { return CloneAs<Item>(); }

void Item::CopyFrom(const SceneObject& prototype) {
    Object3D::CopyFrom(prototype);
    // A prototype that is not an item hands over its Object3D part only.
    if (const auto* other = dynamic_cast<const Item*>(&prototype)) CopyFields(*other);
}

void Item::CopyFields(const Item& prototype) {
    if (Picture()) {
        Picture()->Detach();
        delete Picture();
        SetPicture(nullptr);
    }
    if (prototype.Picture()) {
        // The copy gets a picture of its own, linked to itself; the prototype keeps the one it
        // has.
        SetPicture(prototype.Picture()->Copy());
        if (Picture()) Picture()->LinkItem(this);
    }
    dropGroundSnd = prototype.dropGroundSnd;
    dropThrowSnd = prototype.dropThrowSnd;
    // A sound running for the prototype's throw is not taken over.
    throwSound = 0;
    SetItemType(prototype.ItemType());
    SetAnimCode(prototype.AnimCode());
    spinSpeed = prototype.spinSpeed;
    SubModels().clear();
    for (const SubModelRecord& record : prototype.SubModels()) {
        // Each record owns its model, so the copy starts with null and gets a new instance from
        // the file.
        SubModelRecord copy{record.name, record.file, nullptr, record.visible};
        if (coreModelCache && !record.file.empty())
            copy.model.reset(coreModelCache->CreateModelInstance(record.file.c_str()));
        SubModels().push_back(std::move(copy));
    }
    hasDropAnim = prototype.hasDropAnim;
    hideMissileOnGround = prototype.hideMissileOnGround;
    // Reads hideMissileOnGround, so that flag has to be copied first.
    ShowGroundPose(0.2f);
    StoreQuantity(prototype.Quantity());
    basePrice = prototype.basePrice;
    fullPrice = prototype.fullPrice;
    tradePrice = prototype.tradePrice;
    sellValue = prototype.sellValue;
    quality = prototype.quality;
    specialPriceFactor = prototype.specialPriceFactor;
    SetAddedFightFactor(prototype.AddedFightFactor());
    SetRequireChar(prototype.RequireChar());
    SetRequireValue(prototype.RequireValue());
    SetPropertyKind(prototype.PropertyKind());
    SetPropertyValue(prototype.PropertyValue());
    SetMaxDurability(prototype.MaxDurability());
    SetDurability(prototype.Durability());
    SetChangeMask(prototype.ChangeMask());
    // Goes through the setter, which recomputes the trade and sell prices from the base and full
    // prices copied above.
    SetUnidentified(prototype.Unidentified() != 0);
    SetSaved(prototype.Saved());
}

namespace {

// An item's record read from a saved game: its kind and item data come with its lines.
StateRecord* MakeItemRecord() { return new ItemRecord(0); }

}  // namespace

void RegisterItemRecords() {
    // Static, so the table outlives the call. Only the ItemRecord row brings a function that makes
    // a record.
    static constexpr StateRecordKind kKinds[] = {
        {"D_HI", kSavedHiTech, nullptr},
        {"D_ARM", kSavedArmour, nullptr},
        {"D_WEAP", kSavedWeapon, nullptr},
        {ItemRecord::kTag, kSavedItem, MakeItemRecord},
    };
    RegisterStateRecordKinds(kKinds);
}

/*
 * Saves and restores what an item keeps outside its definition file, as keyed lists in text.
 * SavedObjectRef writes the kind word first, then the file line, then the values of ItemStateData.
 * On reading, the kind word picks the variant through ForKind before any value is read, because
 * ReadItem takes weapon, armour and charge keys only in a record of that variant. Values equal to
 * the defaults are mostly left out, so reading relies on starting from a fresh record.
 * GuiPlaceLink is a separate block for the item's place in a panel.
 */
#include "item_types/ItemStateData.h"

#include <cmath>
#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "item_types/ItemTypes.h"
#include "objects/DelayedDamage.h"
#include "objects/GameObject.h"
#include "objects/StateRecord.h"

namespace {

[[gnu::always_inline]] inline bool IsKey(const char* key, const char* name) { return IsRecordKey(key, name); }

// A whole number read as a float and cut toward zero; 0 for what no int32 holds.
int32_t TruncatedInt(float value) {
    // Casting a float that int32 cannot hold is undefined, so the range is tested first. The limit
    // is the largest float below 2^31 and is itself refused. 3.7 gives 3 and -3.7 gives -3, while
    // NaN, infinity and 3e9 give 0.
    return std::isfinite(value) && std::fabs(value) < 2147483520.0f ? static_cast<int32_t>(value) : 0;
}

}  // namespace

ItemStateData ItemStateData::ForKind(uint32_t kindBits) {
    // Weapon is tested before armour, so bits holding both make a weapon. hiTech can be set only
    // on a kPlain record, which is why the charges code checks both.
    ItemStateData data;
    if (kindBits & kKindWeapon)
        data.variant = kWeapon;
    else if (kindBits & kKindArmour)
        data.variant = kArmour;
    else
        data.hiTech = (kindBits & kKindHiTech) != 0;
    return data;
}

// The reverse of ForKind: feeding the result back gives the same variant and hiTech flag, so a
// kind survives saving and loading.
uint32_t ItemStateData::KindBits() const {
    if (variant == kWeapon) return kKindItem | kKindWeapon;
    if (variant == kArmour) return kKindItem | kKindArmour;
    return hiTech ? kKindItem | kKindHiTech : kKindItem;
}

void ItemStateData::Write(std::string& out, int indent) const {
    ParconWriter writer(out, indent);
    // A missing line stands for the default in a fresh record. A quantity of 1 or less is
    // therefore not written, and reads back as 1.
    if (quantity > 1) {
        writer.Begin("quantity");
        writer.Int(quantity);
        writer.End();
    }
    if (price > 0) {
        writer.Begin("price");
        writer.Int(price);
        writer.End();
    }
    // 5 is kCharNone, the value ReadItem also stores for a name outside the four characteristics.
    if (requireChar != 5) {
        writer.Begin("require");
        writer.Word(CharacteristicToName(requireChar));
        writer.Int(requireValue);
        writer.End();
    }
    // 15 is kPropNone; a value without a property is not written.
    if (propertyKind != 15) {
        writer.Begin("prop");
        writer.Word(PropertyToName(propertyKind));
        writer.Int(propertyValue);
        writer.End();
    }
    if (durability > 0) {
        writer.Begin("dur");
        writer.Fixed(durability, 4);
        writer.Fixed(maxDurability, 4);
        writer.End();
    }
    if (unidentified) {
        writer.Begin("uniden");
        writer.Word("1");
        writer.End();
    }
    if (variant == kWeapon) {
        writer.Begin("damage");
        writer.Fixed(damageMin, 2);
        writer.Fixed(damageMax, 2);
        writer.End();
        // Only the three known tags have a line; with another tag nothing is written and a fresh
        // record reads back with energy 0.
        if (IsEnergyType(energy)) {
            writer.Begin("energy");
            writer.Word(EnergyNameOfTag(energy));
            writer.End();
        }
    } else if (variant == kArmour) {
        if (armour != 0) {
            writer.Begin("armour");
            writer.Int(armour);
            writer.End();
        }
    } else if (hiTech) {
        writer.Begin("charges");
        writer.Int(charges);
        writer.Int(maxCharges);
        writer.End();
    }
}

// The variant must be set before the first call, since it decides which keys are accepted. A false
// return leaves the values untouched, so the caller can try the key elsewhere.
bool ItemStateData::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    // The keys by their first letter: an item's record passes its object lines through here first.
    switch (key ? key[0] : 0) {
    case 'a':
        if (variant != kArmour || !IsKey(key, "armour")) return false;
        armour = item.NextInt(true, 0);
        return true;
    case 'c':
        if (variant != kPlain || !hiTech || !IsKey(key, "charges")) return false;
        charges = item.NextInt(true, 1);
        maxCharges = item.NextInt(true, 1);
        return true;
    case 'd':
        // Two keys share this letter. A "damage" list in a record that is no weapon fails both
        // tests and is refused.
        if (variant == kWeapon && IsKey(key, "damage")) {
            damageMin = item.NextFloat(true, 0);
            damageMax = item.NextFloat(true, 0);
        } else if (IsKey(key, "dur")) {
            durability = item.NextFloat(true, 0);
            maxDurability = item.NextFloat(true, 0);
        } else {
            return false;
        }
        return true;
    case 'e':
        if (variant != kWeapon || !IsKey(key, "energy")) return false;
        energy = EnergyTypeFromName(item.NextString(true, ""));
        return true;
    case 'p':
        if (IsKey(key, "price")) {
            price = item.NextInt(true, 0);
        } else if (IsKey(key, "prop")) {
            // Both values may be left out: no name is no property, no number a value of 0.
            const char* name = item.HasNextValue() ? item.NextString(false, "") : "";
            const int32_t kind = PropertyFromName(name);
            // Only 0 to 13 are kept, so propertyKind holds either an index PropertyToName can name
            // or 15, which Write skips.
            propertyKind = kind >= 0 && kind <= 13 ? kind : 15;
            propertyValue = item.HasNextValue() ? item.NextInt(false, 0) : 0;
        } else {
            return false;
        }
        return true;
    case 'q':
        if (!IsKey(key, "quantity")) return false;
        quantity = item.NextInt(true, 1);
        return true;
    case 'r':
        if (!IsKey(key, "require")) return false;
        {
            const int32_t kind = CharacteristicFromName(item.NextString(true, ""));
            // The same rule as for properties: an index from 0 to 3, or 5 for none. The value is
            // read either way.
            requireChar = kind >= 0 && kind <= 3 ? kind : 5;
            requireValue = item.NextInt(true, 0);
        }
        return true;
    case 'u':
        if (!IsKey(key, "uniden")) return false;
        unidentified = item.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    default: return false;
    }
}

void GuiPlaceLink::Write(std::string& out, int indent) const {
    if (!IsSet()) return;
    ParconWriter writer(out, indent);
    // This list stays open around the three inner ones, and the last End closes it.
    writer.Begin("guiObj", true);
    writer.Begin("guiName");
    writer.Text(guiName);
    writer.End();
    writer.Begin("placeName");
    writer.Text(placeName);
    writer.End();
    writer.Begin("placePos");
    for (int32_t cell : placePos) writer.Int(cell);
    writer.End();
    writer.End();
}

// Fields whose key is absent keep what they held, and the keys may come in any order.
void GuiPlaceLink::Read(ParconCursor& list) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (IsKey(key, "guiName")) {
            guiName = item.NextString(true, "");
        } else if (IsKey(key, "placeName")) {
            placeName = item.NextString(true, "");
        } else if (IsKey(key, "placePos")) {
            // The four cells are read as floats, so a cell given as 2.9 becomes 2 and one too
            // large for an int32 becomes 0.
            for (int32_t& cell : placePos) cell = TruncatedInt(item.NextFloat(true, 0));
        }
    }
}

void SavedObjectRef::Write(std::string& out, int indent, const char* key) const {
    if (!file) return;
    ParconWriter writer(out, indent);
    writer.Begin(key);
    const char* kinds = KindNamesFromBits(itemData.KindBits());
    // The kind word has to come right after the key, since ReadList takes the first element as the
    // kind before it looks at the lists.
    writer.Word(kinds ? kinds : "");
    // WriteBody is virtual, so lines added by a derived kind land inside this same list.
    writer.Nested([this](std::string& text, int depth) { WriteBody(text, depth); });
    writer.End();
}

void SavedObjectRef::WriteBody(std::string& out, int indent) const {
    {
        // The inner scope ends this writer before itemData.Write makes its own on the same string.
        ParconWriter writer(out, indent);
        writer.Begin("file");
        writer.Text(file ? file->c_str() : "");
        writer.End();
    }
    itemData.Write(out, indent);
}

bool SavedObjectRef::ReadItem(ParconCursor& item) {
    // The file key is taken here and the rest goes to itemData, whose answer is passed on; a
    // derived kind can use false to try its own keys.
    if (IsKey(item.ListName(), "file")) {
        file = item.NextString(true, "");
        return true;
    }
    return itemData.ReadItem(item);
}

void SavedObjectRef::ReadList(ParconCursor& list) {
    // The element after the key is the kind name, required: a list there is passed over as a kind of no name, and
    // a kind name the table does not know gives plain item values.
    const char* kind = list.NextString(true, "");
    // The whole of itemData is replaced, so values from an earlier read do not linger where a line
    // is missing. file is not reset here.
    itemData = ItemStateData::ForKind(KindBitFromName(kind));
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        // The result is dropped, which is how unknown keys are skipped. The call is virtual, so
        // derived kinds see their own items.
        ReadItem(item);
    }
}

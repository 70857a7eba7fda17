#pragma once
// Items for the fuzz targets of the item classes: they read their definition files from the files the input
// holds, never from the disk, and the description texts are installed once with every format key.

#include <map>
#include <memory>
#include <string>

#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "items/Items.h"

inline std::map<std::string, std::string> itemFuzzFiles;

template <class T>
class FuzzItem : public T {
public:
    void LoadProperties(const char* file) override {
        Parcon parcon(MemoryFileOpener(&itemFuzzFiles));
        parcon.Parse(file, true);
        this->LoadPropertiesFrom(parcon.root);
    }
};

inline void InstallItemTexts() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    const std::pair<const char*, const char*> texts[] = {
        {"c.STRENGTH", "Strength"}, {"c._req", "Requires %s: %d"}, {"c._add_LIFE", "life"},
        {"c._add_RESIST2", "%s%n"}, {"c._addProp", "+%d %s"},      {"c.__addPropP", "%s +%d%%"},
        {"c._subProp", "%s %d"},    {"c.__subPropP", "%s -%d%%"},  {"c._durablity", "%d/%d"},
        {"c._damage1", "%d %s"},    {"c._damage2", "%d-%d"},       {"c._armour", "Armour %x %d"},
    };
    for (const auto& [key, text] : texts) localTable.Add(key, text);
}

// Every description, price and copy of the item.
inline void ExerciseItem(Item& item) {
    (void)item.GetDescription();
    (void)item.GetRequirementText();
    std::string text = "x";
    (void)item.AppendPropertyText(text);
    (void)item.GetPrice();
    (void)item.GetCurrentPrice();
    (void)item.RepairCost();
    ItemBonus bonus;
    item.AddPropertyTo(bonus);
    std::unique_ptr<SceneObject> copy(item.Clone());
    std::unique_ptr<StateRecord> record(item.NewStateRecord());
    item.SaveState(*record);
    static_cast<Item&>(*copy).RestoreState(*record);
}

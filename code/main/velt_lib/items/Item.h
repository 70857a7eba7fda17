#pragma once
// The item: a game object that lies on the ground, is carried, identified, worn out, repaired and traded.
// It reads its definition keys, takes the random generator's roll, prices itself, describes itself in
// localised text and saves its item data.

#include <cmath>
#include <cstdint>
#include <string>

#include "actors/ItemView.h"
#include "graphics/Projection.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

struct ItemRoll;
struct ItemStateData;
struct ParconList;

class Item : public ItemView {
public:
    Item() { kind |= kKindObject3D | kKindItem; }
    ~Item() override;

    const char* ClassName() const override { return "Item"; }
    uint32_t KindBit() const override { return kKindItem; }
    bool Load(const char* file, bool skipProperties) override;
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    StateRecord* NewStateRecord() const override;
    void SaveState(StateRecord& record) const override;
    void RestoreState(const StateRecord& record) override;
    bool Drop(const Vector3& position, float height, int rings, const Vector3* towardPoint) override;
    // Falling, landing and the name label on the ground (ItemFall.cpp).
    void Update() override;
    void RenderOverlay() override;
    void RenderObject(int pass, uint32_t tint) override;
    bool UpdatesWhenHidden() const override;
    void OnRemoved() override;
    bool OnTrajectoryStep() override;
    bool OnTrajectoryEnd() override;
    // The name label's rectangle for the frame (right 0: none), from the projected point, the label font's
    // measure of the display name and whether labels are asked for.
    void UpdateLabel(bool labelsWanted);

    // After the keys: the picture's class, the ground pose, and the requirement and property by quality.
    // Weapon and armour add their own steps.
    virtual void AfterLoad();
    // Takes the generator's roll: quantity, durability, change bits, prices, requirement and property; an
    // item with a positive property starts unidentified.
    virtual void ApplyRoll(const ItemRoll& roll);
    // The description: the class's own lines, then durability, joined with "|".
    virtual std::string GetDescription() const;
    // The property line appended to text; false (text unchanged) when there is none.
    bool AppendPropertyText(std::string& text) const;
    std::string DurabilityText() const override {
        std::string text;
        AppendDurabilityText(text);
        return text;
    }
    std::string PropertyText() const override {
        std::string text;
        AppendPropertyText(text);
        return text;
    }
    // The requirement line; empty when there is none.
    std::string GetRequirementText() const;
    virtual int32_t GetPrice() const;
    // The sell value scaled by the durability left.
    virtual int32_t GetCurrentPrice() const;
    void SaveItemData(ItemStateData& data) const override;
    void LoadItemData(const ItemStateData& data) override;

    void SetUnidentified(bool flag);
    void UpdatePrice();
    float BaseRepairValue() const { return static_cast<float>(fullPrice) * 0.5f; }
    int32_t RepairCost() const;
    // Replaces the picture with one read from the GUI list.
    void CreateGuiObject(const ParconList* list);

    int32_t basePrice = 0;
    int32_t fullPrice = 0;
    int32_t tradePrice = 0;
    int32_t sellValue = 0;
    float quality = 1.0f;
    float specialPriceFactor = 1.0f;
    std::string dropGroundSnd, dropThrowSnd;
    uint8_t hasDropAnim = 0;
    uint8_t hideMissileOnGround = 0;
    uint8_t falling = 0;
    float spinSpeed = 0;   // degrees a second while thrown
    int throwSound = 0;    // the throw's running sound, 0 none
    ScreenRect labelRect;  // right 0: no label this frame

protected:
    // A new item of the class copied from this one; one with an object id adds the copy to its location.
    template <class T>
    SceneObject* CloneAs() const;
    // The item's own part of CopyFrom.
    void CopyFields(const Item& prototype);
    // The durability line appended to text.
    void AppendDurabilityText(std::string& text) const;
    void ShowGroundPose(float blendIn);
};

template <class T>
SceneObject* Item::CloneAs() const {
    auto* copy = new T();
    copy->CopyFrom(*this);
    if (id.Value() > 0 && location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

// x truncated toward zero, clamped into the 32-bit range; NaN 0 (data files may hold any number).
inline int32_t TruncToInt(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Nearest integer of x, an exact half going down; clamped into the 32-bit range, NaN 0.
inline int32_t NearestDown(double x) {
    const double below = std::floor(x);
    return TruncToInt(x - below > 0.5 ? below + 1 : below);
}

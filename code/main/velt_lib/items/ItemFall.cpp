// The item on its way to the ground and lying there: dropping with the model's own "drop" animation or
// thrown in a short spinning jump, the throw and landing sounds, and the name label shown on request.

#include <cmath>

#include "actors/Actor.h"
#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "items/Item.h"
#include "items/ItemDrop.h"
#include "location/Location.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"
#include "platform/input/InputEvents.h"

namespace {

constexpr float kSoundReach = 500.0f;
constexpr float kThrowGravity = 300.0f;

Location* LocationOf(const Item& item) { return item.location ? dynamic_cast<Location*>(item.location) : nullptr; }

bool MouseOver(const Item& item) {
    const Location* where = LocationOf(item);
    return where && where->Pick().hoverGameObject == &item;
}

// A screen coordinate truncated toward zero, kept within int.
int32_t Trunc(float v) {
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::fmax(-1.0e9f, std::fmin(v, 1.0e9f)));
}

}  // namespace

bool Item::Drop(const Vector3& position, float height, int rings, const Vector3* towardPoint) {
    if (Owner()) Owner()->Equipment().RemoveItem(this);
    // On the ground nobody holds it: the id of the last holder (kept while the item hung at the mouse, to
    // throw it from there or give it back) would keep anyone from picking it up again.
    SetOwnerId(GameObjectId());
    if (!location && CurrentLocation()) SetLocation(CurrentLocation());
    if (id.Value() <= 0) {
        GoList* list = location ? location->Objects() : goList;
        if (list) list->Add(this, -1);
    }
    // Onto a free square near the wanted spot; where none is free it lands as asked.
    Vector3 at = position;
    if (const Location* where = LocationOf(*this)) FindDropPoint(*where, position, rings, towardPoint, this, &at);
    if (hideMissileOnGround) Attachments().SetHidden("missile", true);

    if (hasDropAnim) {
        Place(at.x, at.y, at.z);
        hasDropAnim = PlayAnimByName("drop", 0, 1.0f, 1.0f, false) ? 1 : 0;
    }
    if (!hasDropAnim) {
        // Thrown: from 0.8 h above the spot, a rise of a further 0.3 of that, then down onto the spot.
        const float above = 0.8f * height;
        Place(at.x, at.y + above, at.z);
        if (!ThrowUp(0.3f * above, kThrowGravity, -above)) Place(at.x, at.y, at.z);
        spinSpeed = RandomFloat(400, 600);
        if (model) PlayAnimByName("ground", 0, 1.0f, 1.0f, false);
    }
    falling = 1;
    if (!dropThrowSnd.empty()) {
        if (throwSound) Attachments().StopSound(throwSound);
        throwSound = PlaySound(dropThrowSnd.c_str(), 1, kSoundReach, 1.0f, 0, 0);
    }
    // A throw that could not start has already landed.
    if (!hasDropAnim && !Throw().InFlight()) OnTrajectoryEnd();
    return true;
}

void Item::Update() {
    Object3D::Update();
    if (falling && hasDropAnim && (!model || !model->IsAnimating(0))) {
        OnTrajectoryEnd();
        if (model) PlayAnimByName("ground", 0, 10.0f, 1.0f, false);
    }
    const bool labels = FrameInputOf(location).KeyDown(kKeyAlt) || platform::CapsLockOn();
    UpdateLabel(labels);
    UpdateBoundsData();
}

void Item::UpdateLabel(bool labelsWanted) {
    labelRect = ScreenRect{};
    const char* shown = DisplayName();
    // Only what lies in the world may be picked up; the editor shows no labels.
    if (!labelsWanted || Owner() || !location || location->EditorEnabled() || !shown || !*shown || !cFont) return;
    const float w = cFont->TextWidth(0, "%s", shown) * 0.5f + 7.0f;
    const float g = static_cast<float>(cFont->lineHeight) * 0.5f + 3.0f;
    const float sx = OnScreen().Point().x, sy = OnScreen().Point().y;
    labelRect.left = Trunc(sx - 3.0f - w / 2.0f);
    labelRect.bottom = Trunc(sy + 3.0f + g);
    labelRect.right = Trunc(static_cast<float>(labelRect.left) + w);
    labelRect.top = Trunc(static_cast<float>(labelRect.bottom) - g);
}

void Item::RenderOverlay() {
    const char* shown = DisplayName();
    if (labelRect.right == 0 || !shown || !*shown || !cFont || !renderDevice) return;
    const bool over = MouseOver(*this);
    // From (left, top - 1), right - left + 1 wide and bottom - top + 1 high, wound as every screen quad is.
    const ScreenRect box{labelRect.left, labelRect.bottom, labelRect.right, labelRect.top};
    // Screen pixels: whatever object was drawn last must not move the label.
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->SetTexture(0, 0);
    FillRectQuad(&box, over ? 0x880022AAu : 0x33002299u, nullptr, 0);
    const auto left = static_cast<float>(labelRect.left), top = static_cast<float>(labelRect.top);
    DrawTextf(cFont, {left + 4, top + 1, 0}, 0.5f, 0.5f, 0, over ? 0x88000000u : 0x66000000u, "%s", shown);
    DrawTextf(cFont, {left + 3, top + 2, 0}, 0.5f, 0.5f, 0, over ? 0xDDFFEECCu : 0x88EEDD99u, "%s", shown);
}

void Item::RenderObject(int pass, uint32_t tint) {
    // The item under the mouse is drawn at full light.
    if (tint == 0 && MouseOver(*this)) tint = 0xFFFFFFFFu;
    Object3D::RenderObject(pass, tint);
}

bool Item::UpdatesWhenHidden() const { return falling == 1 || Object3D::UpdatesWhenHidden(); }

void Item::OnRemoved() {
    Object3D::OnRemoved();
    if (throwSound) Attachments().StopSound(throwSound);
    throwSound = 0;
}

bool Item::OnTrajectoryStep() {
    // A throw a script started goes on as any object's does; only the drop spins.
    const bool going = Object3D::OnTrajectoryStep();
    if (falling) Pose().RotateBy(spinSpeed * static_cast<float>(frameClock.actFrameTime));
    return going;
}

bool Item::OnTrajectoryEnd() {
    // The jump ends once it has fallen past the spot; the base places the item on the spot itself.
    Object3D::OnTrajectoryEnd();
    if (!falling) return true;
    falling = 0;
    if (throwSound) Attachments().StopSound(throwSound);
    throwSound = 0;
    if (!dropGroundSnd.empty()) PlaySound(dropGroundSnd.c_str(), 0, kSoundReach, 1.0f, 0, 0);
    return true;
}

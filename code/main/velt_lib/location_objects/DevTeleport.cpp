/*
 * Runs the two halves of a journey, departure and arrival, as phase bits in state beside the
 * active bit. Start or StartDirect notes the traveller and enters Begin, which alerts enemies and
 * hands the staging to a script handler; Do then passes the journey to the game manager through
 * travelHooks, and End returns the teleport to idle. An arrival enters Begin with its own phase
 * and closes through End too, where the finish callback runs. Handler names come from the script
 * file, while the destination and the active flag are also kept in the object's own text.
 */
#include "location_objects/DevTeleport.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "graphics/StandardCamera.h"
#include "location/Location.h"
#include "location_objects/LocationObject.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"

// Shared by all teleports. Each hook is tested before it is called here, so with one unset that
// step is skipped.
TravelHooks travelHooks;

namespace {

constexpr float kRevivalFadeTime = 0.4f;
constexpr float kCameraFollowHeight = 50.0f;

}  // namespace

void S_DEV_TEL::Write(std::string& out, int indent) const {
    S_OBJ::Write(out, indent);
    ParconWriter writer(out, indent);
    // Only set flags are written, as "(active 1)"; a key left out keeps the record's default of 0
    // on reading. The spelling "runing" has to match ReadItem.
    for (const auto& [key, set] : {std::pair{"active", active}, std::pair{"runing", running}}) {
        if (!set) continue;
        writer.Begin(key);
        writer.Word("1");
        writer.End();
    }
}

bool S_DEV_TEL::ReadItem(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "active") == 0) {
        active = cursor.NextInt(true, 0);
        return true;
    }
    if (key && std::strcmp(key, "runing") == 0) {
        running = cursor.NextInt(true, 0);
        return true;
    }
    return S_OBJ::ReadItem(cursor);
}

void DevTeleport::Write(std::string& text) const {
    // The order of the lines matters on reading. fileName loads the script, whose "active" and
    // "quick" are then overridden by the object's own lines, and destName comes before active
    // because SetActive announces the location as available when no destination is set yet.
    DevObject::Write(text);
    if (!fileName.empty()) text += FormatText("  (fileName \"%s\")\n", fileName.c_str());
    if (!destName.empty()) text += FormatText("  (destName \"%s\")\n", destName.c_str());
    text += FormatText("  (active %d)\n", IsActive() ? 1 : 0);
    text += FormatText("  (quick %d)\n", quick ? 1 : 0);
}

bool DevTeleport::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return DevObject::ReadProperty(cursor);
    if (std::strcmp(key, "fileName") == 0)
        LoadScript(cursor.NextString(true, ""), false);
    else if (std::strcmp(key, "destName") == 0)
        SetDestination(cursor.NextString(true, ""));
    else if (std::strcmp(key, "active") == 0)
        SetActive(cursor.NextInt(true, 0) != 0);
    else if (std::strcmp(key, "quick") == 0)
        quick = cursor.NextInt(true, 0) != 0;
    else
        return DevObject::ReadProperty(cursor);
    return true;
}

// A journey under way is not copied: from a teleport in state 3 (active and departing) a fresh
// copy gets state 1, with no traveller and no finish callback.
void DevTeleport::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* teleport = dynamic_cast<const DevTeleport*>(&other);
    if (!teleport) return;
    fileName = teleport->fileName;
    destName = teleport->destName;
    onIn.name = teleport->onIn.name;
    onOut.name = teleport->onOut.name;
    onEnd.name = teleport->onEnd.name;
    onUpdateActive.name = teleport->onUpdateActive.name;
    // The active bit only: the copy's handler is not told.
    state = (state & ~kActive) | (teleport->state & kActive);
}

void DevTeleport::OnModelUpdate() {
    if (!runningRestored) return;
    // Cleared before End, so onEnd is called once and not on every frame.
    runningRestored = false;
    End();
}

void DevTeleport::SaveState(S_OBJ& record) const {
    auto* tel = dynamic_cast<S_DEV_TEL*>(&record);
    if (!tel) return;
    tel->active = IsActive() ? 1 : 0;
    tel->running = IsBusy() ? 1 : 0;
}

void DevTeleport::RestoreState(const S_OBJ& record) {
    const auto* tel = dynamic_cast<const S_DEV_TEL*>(&record);
    if (!tel) return;
    SetActive(tel->active != 0);
    // The busy bits are not set again: the record tells neither the phase nor the traveller, so
    // the journey cannot be resumed, only ended by OnModelUpdate.
    runningRestored = tel->running != 0;
}

// Covers teleports whose active bit came from the script file or from a copy, as neither calls
// addAvailableFrom. onUpdateActive runs for inactive ones too, so the scripts can show either
// state.
void DevTeleport::Refresh(const LocationState* /*state*/, bool skip) {
    if (skip) return;
    if (IsActive() && destName.empty() && travelHooks.addAvailableFrom) travelHooks.addAvailableFrom(HomeLocation());
    CallWithState(onUpdateActive);
}

void DevTeleport::Create(const char* modelFile, const char* scriptFile) {
    // The model comes first because the object's name is the model's, and LoadScript names the
    // object.
    CreateModel(modelFile);
    LoadScript(scriptFile, true);
}

void DevTeleport::LoadScript(const char* file, bool rename) {
    if (!file) return;
    fileName = file;
    // For a script file titled gate this takes the first free name of tel_gate_1, tel_gate_2 and
    // so on.
    if (rename) MakeUniqueName(("tel_" + FileNamePart(file, false) + "_").c_str(), 1);
    Parcon parcon;
    // The file is required: a teleport without its handlers cannot stage a journey.
    parcon.Parse(file, true);
    ApplyScript(parcon.root);
}

// The lists act in file order: "active" calls onUpdateActive at once, so that handler is told only
// if its own list stands earlier in the file.
void DevTeleport::ApplyScript(const ParconList* root) {
    static constexpr ParconKey<DevTeleport> kKeys[] = {
        {"onIn", [](DevTeleport& o, ParconCursor& c) { o.onIn.SetName(c.NextString(false, nullptr)); }},
        {"onOut", [](DevTeleport& o, ParconCursor& c) { o.onOut.SetName(c.NextString(false, nullptr)); }},
        {"onEnd", [](DevTeleport& o, ParconCursor& c) { o.onEnd.SetName(c.NextString(false, nullptr)); }},
        {"onUpdateActive",
         [](DevTeleport& o, ParconCursor& c) { o.onUpdateActive.SetName(c.NextString(false, nullptr)); }},
        {"onStart", [](DevTeleport& o, ParconCursor& c) { o.onStart.SetName(c.NextString(false, nullptr)); }},
        {"active", [](DevTeleport& o, ParconCursor& c) { o.SetActiveFlag(c.NextInt(false, 0) != 0); }},
        {"quick", [](DevTeleport& o, ParconCursor& c) { o.quick = c.NextInt(false, 0) != 0; }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ParconCursor lists(root);
    while (lists.Next()) {
        if (!lists.IsList()) continue;
        ParconCursor list(lists.GetList());
        ReadParconKey(kKeys, *this, list.ListName(), list);
    }
}

void DevTeleport::SetDestination(const char* name) {
    if (name && *name)
        destName = name;
    else
        destName.clear();
}

// The destination of the current journey, apart from the lasting destName. Reset does not clear
// it; each departure through Begin sets it anew.
void DevTeleport::SetTravelDest(const char* name) {
    if (name)
        travelDest = name;
    else
        travelDest.clear();
}

void DevTeleport::SetActiveFlag(bool on) {
    if (on)
        state |= kActive;
    else
        state &= ~kActive;
    // Called even when the bit did not change.
    CallWithState(onUpdateActive);
}

void DevTeleport::SetActive(bool on) {
    SetActiveFlag(on);
    if (on && destName.empty() && travelHooks.addAvailableFrom) travelHooks.addAvailableFrom(HomeLocation());
}

bool DevTeleport::Start(GameObject* actor) {
    if (IsBusy()) return false;
    // The script that takes over gets the teleport and the traveller of the trip under way (none before
    // one has begun): it decides who goes, if anyone.
    if (CallWithTraveller(onStart)) return true;
    if (!IsActive()) SetActive(true);
    if (actor && travelHooks.walkTo) travelHooks.walkTo(actor, GetPosition());
    // Must precede Begin, which looks the traveller up again to pass it to onIn.
    SetTraveller(actor);
    if (!destName.empty()) {
        SetTravelDest(destName.c_str());
        Begin(kDeparting, destName.c_str());
        return true;
    }
    if (travelHooks.openDestinationMenu) travelHooks.openDestinationMenu(*this, actor);
    return true;
}

bool DevTeleport::StartDirect(GameObject* actor) {
    if (IsBusy() || destName.empty()) return false;
    if (!IsActive()) SetActive(true);
    SetTraveller(actor);
    SetTravelDest(destName.c_str());
    // Copied: the handlers may change the destination.
    const std::string destination = destName;
    Begin(kDeparting, destination.c_str());
    return true;
}

bool DevTeleport::Begin(int phase, const char* destination) {
    if (!IsActive()) SetActive(true);
    const Vector3 position = GetPosition();
    Vector3 centre = position;
    float radius = kAlertRadius;
    // A departure alerts a circle moved 80 back along the flattened direction, with a radius of
    // 200: it reaches 280 behind the teleport but still 120 in front, as on arrival. A zero
    // direction leaves the centre at the teleport.
    if (destination) {
        Vector3 direction = GetDirection();
        direction.y = 0;
        const float length = direction.Length();
        if (length > 0) direction = direction * (1.0f / length);
        centre = position - direction * kDepartureShift;
        radius = kAlertRadius + kDepartureShift;
    }
    if (Location* location = HomeLocation())
        location->Queries().AlertActorsAround(centre, radius, kAlertKinds, kAlertDelay, 0);

    if (phase == kDeparting) {
        if (!destination) return false;
        SetTravelDest(destination);
        if (!CallWithTraveller(onIn)) {
            state = kActive;
            return false;
        }
    } else if (phase == kArriving) {
        const Vector3 direction = GetDirection();
        // The traveller is looked up in this teleport's location, so it must have been added there
        // and set before the arrival begins; otherwise only the camera is placed.
        if (auto* body = dynamic_cast<Object3D*>(Traveller())) {
            body->Place(position.x, position.y, position.z);
            body->Pose().SetDirection(direction);
            body->Alpha().Set(1.0f);
        }
        if (Location* location = HomeLocation()) {
            StandardCamera& camera = location->Camera();
            // The yaw is taken from the reversed direction. Giving ry and ryTarget the same value
            // leaves the camera no turn to make up.
            const float yaw = DirectionToYaw(direction * -1.0f);
            camera.ry = camera.ryTarget = yaw;
            camera.UpdateDirection();
            const Vector3 focus = position + Vector3{0, kCameraFollowHeight, 0};
            camera.Follow(&focus);
        }
        if (!CallWithTraveller(onOut)) {
            state = kActive;
            return false;
        }
    } else {
        return false;
    }
    // The phase bit joins the active one only after the handler has accepted: 1 becomes 3 on
    // departure, 5 on arrival. A teleport that was idle therefore still reads as not busy inside
    // onIn or onOut.
    state |= phase;
    return true;
}

void DevTeleport::Do() {
    GameObject* traveller = Traveller();
    if (traveller && traveller->IsDead()) {
        if (auto* body = dynamic_cast<Object3D*>(traveller)) body->Alpha().Fade(1.0f, kRevivalFadeTime);
    } else if (!travelDest.empty() && travelHooks.requestTeleportFrom) {
        // Has to come before End, which forgets the traveller that the hook can still ask the
        // teleport for.
        travelHooks.requestTeleportFrom(*this);
    }
    End();
}

// Reset goes first, so onEnd finds the teleport idle and active.
void DevTeleport::End() {
    Reset();
    CallWithState(onEnd);
}

void DevTeleport::Reset() {
    // The callback belongs to arrivals only; ending a departure leaves it in place. It runs while
    // the busy bit and the traveller are still set, so it can read both.
    if (state & kArriving) {
        // Forgotten before the call, so a callback that ends the teleport again cannot run it twice.
        FinishCallback callback = finishCallback;
        finishCallback = nullptr;
        if (callback) callback(*this);
    }
    state = kActive;
    travellerId = GameObjectId();
}

void DevTeleport::Abort() {
    if (IsBusy()) End();
}

GameObject* DevTeleport::Traveller() const {
    if (!travellerId) return nullptr;
    Location* location = HomeLocation();
    GoList* list = location ? location->Objects() : nullptr;
    return list ? list->Get(travellerId) : nullptr;
}

// An actor without a positive id counts as no traveller, just like null.
void DevTeleport::SetTraveller(GameObject* actor) {
    travellerId = actor && actor->id.Value() > 0 ? actor->id : GameObjectId();
}

Location* DevTeleport::HomeLocation() const {
    Location* owner = pModel ? pModel->Owner() : nullptr;
    return owner ? owner : pLocation;
}

bool DevTeleport::CallWithTraveller(GuiHandler& handler, GameObject* actor) {
    if (!handler.name) return false;
    if (!actor) actor = Traveller();
    // The first id here is the model's, whereas CallWithState passes the object's own. A missing
    // actor gives 0, which PushHandlerIds turns into nil.
    HandlerIds args{pModel ? pModel->locationId.Value() : 0, actor && actor->id.Value() > 0 ? actor->id.Value() : 0};
    return handler.Call(PushHandlerIds, &args);
}

bool DevTeleport::CallWithState(GuiHandler& handler) {
    if (!handler.name) return false;
    // An inactive teleport passes 0, which reaches the script as nil and so tests as false; in Lua
    // the number 0 itself would count as true.
    HandlerIds args{id.Value(), IsActive() ? 1 : 0};
    return handler.Call(PushHandlerIds, &args);
}

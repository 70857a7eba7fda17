#pragma once
// The teleport (TELEPORT): the developer object through which the hero and other actors travel between
// locations. It keeps its state and calls the Lua handlers its script file names; the scripts play the
// effects and call back TeleportDo and TeleportEnd, and the game manager performs the change of location
// (reached through travelHooks). The traveller is held by object id, so one removed meanwhile reads as none.

#include <memory>
#include <string>
#include <string_view>

#include "location_objects/DevObject.h"
#include "location_objects/LocationObjectsHooks.h"
#include "location_objects/ModelState.h"
#include "objects/GameObject.h"

// The saved state of a teleport: the model's, whether it was active and whether it was busy.
inline constexpr uint32_t kRecordTeleport = 0x40;
inline constexpr uint32_t kSavedTeleport = kSavedModel | kRecordTeleport;

struct S_DEV_TEL : S_MODEL {
    static constexpr std::string_view kTag = "S_DEV_TEL";
    S_DEV_TEL() { typeFlags |= kRecordTeleport; }
    std::string_view Tag() const override { return kTag; }
    int32_t active = 0;
    int32_t running = 0;

    // The model's lines, then "(active %d)" and "(runing %d)".
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& cursor) override;
};

struct ParconList;

class DevTeleport : public DevObject {
public:
    enum : int32_t {
        kActive = 1,
        kDeparting = 2,
        kArriving = 4,
    };
    // Enemies round a teleport in use are alerted: its radius, and on departure the centre moved back.
    static constexpr float kAlertRadius = 120.0f;
    static constexpr float kDepartureShift = 80.0f;
    static constexpr uint32_t kAlertKinds = kKindEnemy;
    static constexpr float kAlertDelay = 0.3f;

    using FinishCallback = void (*)(DevTeleport& teleport);

    DevTeleport() : DevObject(kDevTeleport) {}

    const DevKindInfo& Kind() const override;
    void SetDefaultName() override { MakeUniqueName("teleport_", 1); }
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    void CopyFrom(const DevObject& other) override;
    // A teleport restored busy ends itself on its next frame.
    void OnModelUpdate() override;
    std::unique_ptr<S_OBJ> NewStateRecord() const override { return std::make_unique<S_DEV_TEL>(); }
    void SaveState(S_OBJ& record) const override;
    void RestoreState(const S_OBJ& record) override;
    void Refresh(const LocationState* state, bool skip) override;

    // A script's new teleport: its model, then its script file, named after the file.
    void Create(const char* modelFile, const char* scriptFile);
    // Takes the handlers, "active" and "quick" from the script file (a missing file is fatal); with rename
    // the object is named "tel_" + the file's title + "_" + a number. Null: nothing.
    void LoadScript(const char* file, bool rename);
    // The keys of a parsed teleport script file's root, in order; other lists are passed over.
    void ApplyScript(const ParconList* root);
    // Null or empty: none (the teleport opens the destination menu).
    void SetDestination(const char* name);
    void SetTravelDest(const char* name);
    // The active bit, then onUpdateActive.
    void SetActiveFlag(bool on);
    // SetActiveFlag; an active teleport without a destination makes its location available.
    void SetActive(bool on);
    bool IsActive() const { return (state & kActive) != 0; }
    bool IsBusy() const { return (state & (kDeparting | kArriving)) != 0; }

    // An actor uses the teleport: onStart takes over when the scripts define it; else the actor walks to it
    // and the departure starts (the destination menu opens without a destination). False while busy.
    bool Start(GameObject* actor);
    // The departure without onStart, walking or menu; false while busy or without a destination.
    bool StartDirect(GameObject* actor);
    // Phase 2 (departure to destination) or 4 (arrival); false when refused.
    bool Begin(int phase, const char* destination);
    // The jump: a traveller that died meanwhile fades back in and the journey is off; else the game
    // manager takes the journey up. Then End.
    void Do();
    // Reset, then onEnd.
    void End();
    // An arrival's finish callback (once), the busy bits cleared, the traveller forgotten.
    void Reset();
    // End when busy.
    void Abort();
    void SetFinishCallback(FinishCallback callback) { finishCallback = callback; }
    bool HasFinishCallback() const { return finishCallback != nullptr; }

    // The traveller while it still exists in the teleport's location, else null.
    GameObject* Traveller() const;
    void SetTraveller(GameObject* actor);
    GameObjectId TravellerId() const { return travellerId; }
    // The location that holds the teleport: its model's, else its own.
    Location* HomeLocation() const;

    int32_t state = 0;
    std::string fileName;
    std::string destName;    // empty: none
    std::string travelDest;  // empty: none
    bool quick = false;
    bool runningRestored = false;
    GuiHandler onIn, onOut, onEnd, onUpdateActive, onStart;

protected:
    DevObject* NewSameKind() const override { return new DevTeleport; }

private:
    // With the model's id and the actor's (the traveller's when null; nil for none).
    bool CallWithTraveller(GuiHandler& handler, GameObject* actor = nullptr);
    bool CallWithState(GuiHandler& handler);

    GameObjectId travellerId;
    FinishCallback finishCallback = nullptr;
};

#pragma once
// The pop-up menus of a teleport without a fixed destination. The first lists the available locations
// grouped by bio (region): one row per bio group, then the locations without a bio, then cancel; a group's
// row opens the second menu beside it with that group's locations. Choosing a location hides both menus and
// starts the teleport's departure. Cancel (or Esc) hides only its own menu. Both are deleted when hidden.
//
// The commands hold the teleport and the traveller by id in the teleport's location and find them again when
// a row is chosen: when the teleport or its location is gone, a choice only closes the menus.

#include <memory>
#include <string>
#include <vector>

#include "gui/GuiHooks.h"
#include "gui/GuiSizeable.h"
#include "location/DevObjectView.h"
#include "objects/Object.h"

class DevTeleport;
class GameObject;
class Location;

// Who travels by which teleport, by ids.
struct TeleportTrip {
    TeleportTrip() = default;
    TeleportTrip(DevTeleport& teleport, GameObject* traveller);
    // Null when the location is no longer loaded or holds no such teleport.
    DevTeleport* Teleport() const;
    // The teleport, while it and the traveller it was opened for (when one) are still there and alive.
    DevTeleport* Usable() const;

    Location* where = nullptr;
    DevObjectId teleportId;
    GameObjectId travellerId;
    bool hasTraveller = false;
};

class TeleportMenu : public GuiRowDialog {
public:
    TeleportMenu();
    void Release() override;
    void Setup(DevTeleport& teleport, GameObject* traveller);
    const std::vector<BioGroup>& Groups() const { return bioGroups; }
    const std::vector<TeleportDestination>& Loose() const { return looseLocations; }

private:
    std::vector<BioGroup> bioGroups;
    std::vector<TeleportDestination> looseLocations;
};

class TeleportBioMenu : public GuiRowDialog {
public:
    TeleportBioMenu();
    // (x, y): the centre of the row that opened it, window coordinates (y upward).
    void Setup(float x, float y, const TeleportTrip& trip, const BioGroup& group);
    // The first menu, found again by name when it is needed (it may be gone).
    std::string parentMenu;
};

class TeleportBioCommand : public GuiRowCommand {
public:
    TeleportBioCommand(const TeleportTrip& trip, BioGroup group) : trip(trip), group(std::move(group)) {}
    void Execute() override;

private:
    TeleportTrip trip;
    BioGroup group;
};

class TeleportLocationCommand : public GuiRowCommand {
public:
    TeleportLocationCommand(const TeleportTrip& trip, std::string file) : trip(trip), file(std::move(file)) {}
    void Execute() override;

private:
    TeleportTrip trip;
    std::string file;
};

// Made, filled from the available locations and shown modal, with the look of the frame template "sizeable"
// (plain without one).
TeleportMenu* OpenTeleportMenu(DevTeleport& teleport, GameObject* traveller);

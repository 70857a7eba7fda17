#pragma once
// The game's travel records: the locations the teleports offer, the town portal's two ends and where the
// configuration puts them, and the journey asked for (made by the game manager at its next update). It writes
// and reads its own sections of a save.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "gui/GuiHooks.h"
#include "objects/Object.h"

class Location;
class ParconCursor;
class ParconWriter;
struct ParconList;

class Travel {
public:
    // A location the teleports offer.
    struct LocationEntry {
        std::string name, file, bio;
    };
    // One end of the town portal: the location it lies in, where it leads, and where it stands there.
    struct PortalRecord {
        std::optional<std::string> trn, dest, posName;
        std::optional<Vector3> pos;
    };
    // The journey asked for; an empty target: none.
    struct Journey {
        std::string target;
        std::optional<std::string> arrivalPoint;
        std::optional<std::string> arrivalKey;  // the arrival teleport's destination; none: one without
        int arrivalGroup = 0;                   // the group byte the arrival teleport carries
        bool fromTeleport = false;
        Location* travellerHome = nullptr;  // where travellerId is valid
        GameObjectId travellerId;           // the teleport's traveller, held by id across frames
    };

    // ---- The available locations, sorted by name (any case) ----
    void AddAvailable(const char* name, const char* file, const char* bio);
    void ClearAvailable() { available.clear(); }
    // The entry of oldName leaves and newName joins with its file and bio; nothing when there is none.
    void RenameAvailable(const char* oldName, const char* newName);
    // Every entry in name order whose file is not excludeFile (any case; null: none left out): those without a
    // bio to noBio, the others to the group of their bio (groups sorted by name, any case).
    void ListAvailableByBio(std::vector<BioGroup>* groups, std::vector<TeleportDestination>* noBio,
                            const char* excludeFile) const;
    const std::vector<LocationEntry>& Available() const { return available; }
    // "trnsAv": read staged (the running game untouched); restored, the list holds them (a name met twice:
    // the first). Written, kept (when given) receives the entries as the text reads back.
    void WriteAvailable(ParconWriter& writer, std::vector<LocationEntry>* kept = nullptr) const;
    static std::vector<LocationEntry> ReadAvailable(ParconCursor& list);
    void RestoreAvailable(const std::vector<LocationEntry>& entries);

    // ---- The town portal ----
    // "village", "portalPoint" and "portalGroup" of a configuration file's root.
    void ReadConfig(const ParconList* root);
    void ClearConfig();
    void SetTownPortal(std::string villagePath, std::string point, std::string group);
    const std::string& Village() const { return village; }
    const std::string& PortalPoint() const { return portalPoint; }
    const std::string& PortalGroup() const { return portalGroup; }
    // The two ends of a portal opened at the position of the location of path here: the first lies there and
    // leads to the village, the second lies in the village at the portal point and leads back.
    void RecordPortals(const std::string& here, const Vector3& position);
    // Both ends forgotten, no closing pending.
    void ForgetPortals();
    // The end that lies in the location of that path (any case), or null.
    const PortalRecord* FindPortal(const char* path) const;
    const PortalRecord* Portal(int which) const { return portals[which].get(); }
    void ClosePortalsAtNextUpdate() { clearPortals = true; }
    bool PortalsClosing() const { return clearPortals; }
    // Both ends recorded with their locations, and not closing.
    bool BothPortalsOpen() const;
    // "portal0" and "portal1": one end (0 or 1) as recorded (the manager tells whether a save keeps them);
    // kept (when given) receives the end as the text reads back.
    void WritePortal(ParconWriter& writer, int which, PortalRecord* kept = nullptr) const;
    static PortalRecord ReadPortal(ParconCursor& list);
    // A copy of the record read replaces that end (none read: the end stays as it is).
    void RestorePortal(int which, const PortalRecord* record);

    // ---- The journey ----
    // To target with the traveller at the named point (none: at the teleport of the quick flag that leads
    // back); a teleport's journey names the arrival teleport's destination and carries its traveller.
    void RequestJourney(const char* target, const char* point, int group);
    void RequestJourneyFrom(const std::string& target, std::optional<std::string> arrivalKey, bool quick,
                            Location* travellerHome, GameObjectId travellerId);
    const Journey& PendingJourney() const { return journey; }
    bool JourneyPending() const { return !journey.target.empty(); }
    // The arrival point has been used.
    void ArrivalPointReached() { journey.arrivalPoint.reset(); }
    // The traveller's location is going: the journey carries none.
    void ForgetTravellerHome(const Location* location) {
        if (journey.travellerHome == location) journey.travellerHome = nullptr;
    }
    // The journey made or dropped.
    void EndJourney();

private:
    std::vector<LocationEntry> available;
    std::string village, portalPoint, portalGroup;
    std::unique_ptr<PortalRecord> portals[2];
    bool clearPortals = false;
    Journey journey;
};

// The rows of the travel records' sections of a save (objects/StateRecordKinds.h's form): "trnsAv", "portal0"
// and "portal1".
void RegisterTravelSections();

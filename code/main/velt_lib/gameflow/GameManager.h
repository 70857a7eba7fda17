#pragma once
// The game manager and the start-up of the game's object model. First form: what the object model asks of
// the game flow (the visited fraction, kill reports, the progress frame of the loaders) and the registration
// of the script-visible classes and of the classes the object factory makes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "objects/Object.h"

class DevTeleport;
class GameObject;
class Location;
class LocationState;
struct ParconList;

class GameManager {
public:
    GameManager();
    ~GameManager();

    // The fraction of the game's locations visited (0..1); no location is counted yet.
    float VisitedFraction() const { return 0.0f; }
    // Reports a death to the quest tasks waiting for one; there are none yet.
    void OnObjectKilled(GameObject* /*object*/) {}
    // Looks again at the quest tasks asking for an item to be brought (null: any item); there are none yet.
    void OnItemTaken(const char* /*item*/) {}

    // Reads "data\config\config.txt", then the "config.txt" of the language's folder, which overrides or
    // extends it: the key map ("shortCutKeys"), the balance keys and the village and portal names.
    void LoadConfig();
    // Reads one configuration file; a missing or empty file sets nothing.
    void ReadConfig(const char* path);
    // "village", "portalPoint" and "portalGroup" of a configuration file's root.
    void ReadTravelConfig(const ParconList* root);

    // Loads the location file (a non-zero width or height makes a new location of that size, the file
    // lending its header), keeps it among the loaded locations and enters it. state: the location's saved
    // state (null: none). Failures inside the file are fatal, as the load's.
    Location* LoadLocation(const char* path, int width, int height, const LocationState* state, bool storePrevious);
    // Loads the location again as a new instance and drops the old one.
    Location* ReloadLocation(const char* path, int width, int height);
    // The location a new game starts in, kept (a copy; null or empty: none) until LoadPendingLocation, which
    // the scripts' TerrainLoad without a name calls once the intro has played, loads it and forgets it.
    void SetStartLocation(const char* path);
    const std::string& StartLocation() const { return startLocation; }
    // Null when no start location is kept.
    Location* LoadPendingLocation();
    // Enters the loaded location of that path (any case; a pending saved state applied first), else loads it.
    Location* SwitchTo(const char* path, const LocationState* state, bool storePrevious);
    // Makes the loaded location at index current: the busy teleports of the one left ended, the travellers
    // carried over to the arrival point or teleport, the location started. Nothing outside the array.
    void EnterLoaded(int index, const LocationState* state, bool storePrevious);
    // Applies a saved state to a loaded location without entering it.
    void RestoreLocationState(Location* location, const LocationState* state);
    void DropLoaded(int index);
    void DropLocation(Location* location);
    // Every loaded location but the current and the persistent ones ages by one change; at 0 it is dropped.
    void AgeLocations();
    // Leaves and deletes every loaded location; the travel request and the portals go too.
    void FreeLocations();
    Location* Current() const { return current; }
    int LoadedCount() const { return static_cast<int>(locations.size()); }
    Location* Loaded(int index) const { return locations[static_cast<size_t>(index)].location.get(); }
    // The loaded location of that path (any case), or null.
    Location* FindLoaded(const char* path) const;
    // The path the location was loaded by; null for one not loaded here.
    const char* LoadedPath(const Location* location) const;
    // The actor the current location's camera traces, or null.
    GameObject* GetHero() const;

    // Travel: the switch happens at the next Update.
    // To target with the hero at the named point (nothing for none or the current location).
    void RequestTeleport(const char* target, const char* point, int group);
    // The teleport's journey: to its travel destination, arriving at the teleport of the same quick flag
    // that leads back (named by the path this location was loaded by), carrying its traveller.
    void RequestTeleportFrom(const DevTeleport& teleport);
    bool TravelPending() const { return !targetLocation.empty(); }
    // Performs the pending change: the hero (or the teleport's traveller) travels along.
    void EnterLocation(const char* target);
    // The game frame's part: the portals closed when asked, the current location's update, the pending
    // switch (followed by AgeLocations).
    void Update();

    // The locations the teleports offer, sorted by name (any case).
    struct LocationEntry {
        std::string name, file, bio;
    };
    void AddAvailable(const char* name, const char* file, const char* bio);
    void AddAvailableFrom(Location* location);
    void ClearAvailable() { available.clear(); }
    const std::vector<LocationEntry>& Available() const { return available; }

    // The two portal ends the town portal opens: the first lies where it was opened and leads to the
    // village, the second lies in the village and leads back.
    struct PortalRecord {
        std::optional<std::string> trn, dest, posName;
        std::optional<Vector3> pos;
    };
    bool IsAwayFromVillage() const;
    // Nothing in the village; else both records, and the portal placed here at the position. Its teleport.
    DevTeleport* OpenPortal(const Vector3& position);
    // OpenPortal, then the hero goes through at once.
    void OpenPortalAndEnter(const Vector3& position);
    void ClearPortals();
    const PortalRecord* FindPortal(const char* path) const;
    const PortalRecord* Portal(int which) const { return portals[which].get(); }
    bool clearPortals = false;

    // One cheat word (any case): "ai on"/"ai off", "mortal"/"immortal", "super items"/"normal items",
    // "super damage"/"normal damage", "resurrect" (the traced actor), "off" (the four switches); others nothing.
    void Cheat(const char* word);

    // From the configuration: the village, the point the portal is placed at there, the portal group file.
    std::string village, portalPoint, portalGroup;

private:
    struct LoadedLocation {
        std::unique_ptr<Location> location;
        std::string path;  // as it was asked for: the key of the list
        int age = 2;
        bool needsRestore = false;
    };
    int IndexOf(const char* path) const;
    int IndexOfLocation(const Location* location) const;
    void EndBusyTeleports(Location* location);
    void PlacePortalFor(Location* location);

    std::vector<LoadedLocation> locations;  // sorted by path, any case
    std::string startLocation;
    Location* current = nullptr;
    int currentIndex = -1;
    std::vector<LocationEntry> available;
    std::unique_ptr<PortalRecord> portals[2];

    // The pending journey.
    std::string targetLocation;
    std::optional<std::string> arrivalPoint;
    std::optional<std::string> arrivalKey;  // the arrival teleport's destination; none: one without
    bool arrivalQuick = false;
    bool fromTeleport = false;
    Location* travellerHome = nullptr;  // where travellerId is valid
    GameObjectId travellerId;           // the teleport's traveller, held by id across frames
};
extern GameManager game;

// The teleport destination menu's least form: the first available location other than the teleport's own
// is chosen at once (Begin with the departure phase); nothing when there is none.
void OpenTeleportDestinationMenu(DevTeleport& teleport, GameObject* traveller);

// Draws a progress frame at once: a frame of width x height centred on (centreX, centreY) filled to percent,
// over the background picture (a game path without extension, stretched over the screen; null: black).
void DrawProgressBar(int percent, int centreX, int centreY, int width, int height, const char* background);

// The picture stretched over the whole screen, inside a scene; nothing for none or one that does not load.
void DrawLoadPicture(const char* picture);
// Shows the load screen for that many frames: the picture (a game path without extension, fitted to the
// whole screen; null or missing: black).
void ShowLoadScreen(const char* picture, int frames);
// The frame timer starts again with the next frame.
void RequestTimerReset();

// The method tables of the object classes, once, at game start-up.
void RegisterScriptClasses();
// The classes the object factory makes by name.
void RegisterFactoryClasses();

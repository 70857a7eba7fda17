#pragma once
// The game manager and the start-up of the game's object model. First form: what the object model asks of
// the game flow (the visited fraction, kill reports, the progress frame of the loaders) and the registration
// of the script-visible classes and of the classes the object factory makes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Math3D.h"
#include "gameflow/GameSession.h"
#include "gameflow/PlayerCommands.h"
#include "gameflow/Progress.h"
#include "gameflow/SavedGames.h"
#include "gameflow/Travel.h"
#include "gui/GuiHooks.h"
#include "objects/Object.h"

class DevTeleport;
class GameObject;
class Location;
class LocationState;
class ParconCursor;
class ParconWriter;
class WorldState;
struct ParconList;
class SaveSections;

class GameManager {
public:
    GameManager();
    ~GameManager();

    // ---- Progress: the visited locations and the quests watched here (Progress.h) ----
    // The part that keeps them: the visited fraction item generation and enemy scaling grow with, the visits
    // the quests hear of, the kill and item reports weighed against the watched quests.
    ::Progress& Progress() { return progress; }
    // Progress::AddVisited with the path the location was loaded by.
    void AddVisitedFrom(Location* location, int32_t value);

    // Reads "data\config\config.txt" and the "config.txt" of the language's folder, which overrides or extends it:
    // the key map ("shortCutKeys"), the balance keys, the light caps, the village and portal names, the save
    // folder, the movies, their speech and the main theme.
    void LoadConfig();
    // Reads one configuration file; a missing or unparsable file sets nothing. A file read whole leaves a save
    // folder set ("save" when none was).
    void ReadConfig(const char* path);
    // Forgets everything the configuration files set, so that a second start reads them afresh: the game
    // locations, the village and portal names, the enemies' increases, the balance settings, the kill comments,
    // the save folder, the movies and the theme.
    void ClearConfig();

    // ---- Saved games (GameManagerSaves.cpp); the folders are the part Saves() hands out ----
    // Saves the running game: the world state (the current location captured, the location lists, enemy
    // sets, quest and dialog states and portals), the thumbnail "_image.tga" and the header ".inf", written
    // aside beside their names and installed together, the ".sav" last. Refused while the hero is dead.
    // False (the old files of the slot whole, the reason logged) when anything fails.
    bool SaveGame(const char* file, const char* title, bool titleIsKey);
    // Reads the save into a fresh world state and, only when the whole file read and can be played
    // (IsPlayable), rebuilds the game from it; false with the running game untouched otherwise, the reason
    // logged.
    bool LoadGame(const char* file);
    // The newest ".sav" of the save folder (the active user's first) that loads: one that does not gives way to
    // the one before it, by file time. loaded, when given, takes the file loaded (the save folder's path and
    // the file's name), so that a script goes on from the very save the engine chose.
    bool LoadNewestGame(std::string* loaded = nullptr);
    // The save folder and the users' folders: the part that knows where saved games go (SavedGames.h).
    SaveFolders& Saves() { return folders; }
    // The world state of the running game: the states of the locations left behind, the last save's data.
    WorldState& World() { return *worldState; }

    // ---- Start and end of a game (GameStart.cpp); the session's switches, the hero's death and the movies
    // are the part GameSession keeps (GameSession.h) ----
    // A new game whose first location is the path: everything freed, the quests and dialogs reloaded; in
    // editor mode the location is loaded at once, else it is kept for the script "Intro" (called with the
    // name of the script function that loads it).
    // The frame's keys and clicks so far are spent.
    void StartGame(const InputFrame& input, const char* location);
    // Ends the running game at once: the locations freed, the outro (heard over the frame), the main theme,
    // the script "Menu".
    void EndGame(const InputFrame& input);
    GameSession& Session() { return session; }

    // Loads the location file (a non-zero width or height makes a new location of that size, the file
    // lending its header), keeps it among the loaded locations and enters it. state: the location's saved
    // state (null: none). Failures inside the file are fatal, as the load's.
    Location* LoadLocation(const char* path, int width, int height, const LocationState* state, bool storePrevious);
    // Loads the location again as a new instance and drops the old one.
    Location* ReloadLocation(const char* path, int width, int height);
    // The location a new game starts in (GameSession::SetStartLocation), which the scripts' TerrainLoad
    // without a name loads once the intro has played, the session forgetting it; null when none is kept.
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
    // FreeLocations, then the configuration's values.
    void Shutdown();
    // The developer's navigation: the next or previous loaded location (wrapping; nothing with fewer than
    // two); the current one dropped and the one now at its index (or the last) entered.
    void NextLocation();
    void PreviousLocation();
    void DropCurrentLocation();
    // A location is current and its update is switched on.
    bool IsPlaying() const;
    // The location being played (the location library keeps it), or null.
    Location* Current() const;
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
    // Performs the pending change: the hero (or the teleport's traveller) travels along.
    void EnterLocation(const char* target);
    // The game frame's part: the portals closed when asked, the current location's update with the player's
    // commands (the pass's input handed down), the pending switch (followed by AgeLocations).
    void Update(const InputFrame& input);
    // The player's commands over the current location.
    PlayerCommands& Commands() { return commands; }

    // ---- The travel records: the available locations, the town portal and the journey asked for (Travel.h) ----
    // The part that keeps them; the journey is made and the portals are placed here.
    ::Travel& Travel() { return travel; }
    using LocationEntry = ::Travel::LocationEntry;
    // Travel::AddAvailable with the path the location was loaded by (or is loading from).
    void AddAvailableFrom(Location* location);

    // The two portal ends the town portal opens: the first lies where it was opened and leads to the
    // village, the second lies in the village and leads back.
    using PortalRecord = ::Travel::PortalRecord;
    bool IsAwayFromVillage() const;
    // Nothing in the village; else both records, and the portal placed here at the position. Its teleport.
    DevTeleport* OpenPortal(const Vector3& position);
    // OpenPortal, then the hero goes through at once.
    void OpenPortalAndEnter(const Vector3& position);
    void ClearPortals();
    // Whether a save keeps the portals: both ends recorded and not closing, and the return way not yet taken
    // (its location not loaded or not yet restored, or its portal teleport idle).
    bool PortalsToSave() const;

    // Every registered section of a save read whole goes back to its owner in the restore's order
    // (WorldStateSections.h): the portals, the available and visited locations, the enemies' kept sets, then
    // the window "tasks" emptied, the quests and the dialogs.
    void RestoreSections(const SaveSections& sections);

private:
    // Whether a world state read from a save can be played: false with the reason when not.
    bool IsPlayable(const WorldState& world, std::string* why) const;
    PlayerCommands commands;
    GameSession session;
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
    // Frees the locations dropped while their own update ran.
    void FreeRetired();

    std::vector<LoadedLocation> locations;  // sorted by path, any case
    // The location whose update runs now: a script handler inside it may drop it (TerrainReLoad), and it is
    // then freed only once the update is over.
    Location* updating = nullptr;
    std::vector<std::unique_ptr<Location>> retired;
    int currentIndex = -1;
    ::Travel travel;
    ::Progress progress;
    // "maxLights", "saveDir" and the media names of a configuration file's root.
    void ReadMediaConfig(const ParconList* root);
    SaveFolders folders;
    std::unique_ptr<WorldState> worldState;
    // Steps 5-7 of the update: the hero's death followed, the end of game requested, the autosave counted.
    // False when the game ended.
    bool UpdateGameState(const InputFrame& input);
    // The location LoadLocation is reading and the path it was asked for: what the location's objects add to
    // the available list while it loads names that file.
    const Location* loadingLocation = nullptr;
    std::string loadingPath;
};
extern GameManager game;

// travelHooks.openDestinationMenu: the teleport menus of the available locations other than the teleport's
// own, grouped by bio; the chosen one starts the departure.
void OpenTeleportDestinationMenu(DevTeleport& teleport, GameObject* traveller);

// Draws a progress frame at once and presents it: over the background picture (a game path without
// extension, fitted to the screen's width; null: black), a frame of width x height centred on (centreX,
// centreY), filled to percent (clamped to 0..100) with the health bar's picture, labelled "N%" in the small
// console font when there is one.
void DrawProgressBar(float percent, int centreX, int centreY, int width, int height, const char* background);

// The picture fitted to the screen's width, its proportions kept, centred, inside a scene; nothing for none
// or one that does not load.
void DrawLoadPicture(const char* picture);
// A load's picture (a game path without extension; null: none) made once and drawn by the load screen and
// progress frames that show it until ReleaseLoadPicture, which the load calls as it ends.
void HoldLoadPicture(const char* picture);
void ReleaseLoadPicture();

// Whether a load's progress frame is worth drawing: a bar's first (0) and full (100) frames always are; one
// between only when the last frame drawn has been on the screen for a display frame (a sixtieth of a
// second), since a frame drawn sooner would be replaced before the screen could show it.
class LoadProgressPacer {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;
    bool Due(int percent, double nowSeconds) const;
    void Shown(double nowSeconds);

private:
    double lastShown = 0;
    bool shownAny = false;
};
// The progress frame of a load (as DrawProgressBar) when it is due: a load calls it at every change of its
// percentage.
void DrawLoadProgress(int percent, int centreX, int centreY, int width, int height, const char* background);
// Shows the load screen for that many frames, each presented: black, the picture (as above), then the
// script function hookName when it names one (its errors are ignored here).
void ShowLoadScreen(const char* picture, int frames, const char* hookName = nullptr);
// The frame timer starts again now, so that the time of the long operation that asks is not made up for.
void RequestTimerReset();
// The console's code check of a confirmed line: no line is a code (false), so a line typed has no effect.
bool CheckConsoleCode(const char* line);

// The method tables of the object classes, once, at game start-up.
void RegisterScriptClasses();
// The classes the object factory makes by name.
void RegisterFactoryClasses();

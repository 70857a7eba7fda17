#pragma once
// The remembered state of the whole game world: a LocationState for every location the game has left or
// saved, the game manager's location lists and portals, the kept enemy properties and the states of the
// quests and dialogs. It lives in memory while the game runs and is the text of a saved game's ".sav"
// file: written whole in one pass, and read into a fresh state that replaces the running one only when the
// whole file has been read.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "objects/LocationState.h"

class DialogList;
class Location;
class QuestList;

// Captures the loaded location into the state: its placed objects' records (the town portal's members left
// out), its game objects' records, its camera and traced object, the squares shown on its map.
void CaptureLocation(LocationState& state, Location& location, const char* path);

class WorldState {
public:
    struct QuestState {
        std::string name;
        bool active = false, taken = false, complete = false, failed = false, glory = false;
    };
    struct DialogState {
        std::string name;
        bool deactivated = false, active = false, read = false;
    };

    WorldState();
    ~WorldState();
    WorldState(const WorldState&) = delete;
    WorldState& operator=(const WorldState&) = delete;

    // Everything goes, the last file too.
    void Clear();
    void Swap(WorldState& other) noexcept;

    // Captures the location into its state (found by path, else made and inserted), then forgets the last
    // file, so that the next Read reads.
    void StoreLocation(Location& location, const char* path);
    // The state of that location path (any case), or null.
    LocationState* FindLocation(const char* path) const;
    // Inserts the state at its sorted place, replacing one of the same name.
    void AddLocation(std::unique_ptr<LocationState> state);
    int LocationCount() const { return static_cast<int>(locations.size()); }
    const LocationState& LocationAt(int index) const { return *locations[static_cast<size_t>(index)]; }

    // The loaded locations' paths (sorted, any case, no duplicates) and the current one.
    int AddLoaded(const char* name, bool current);
    // 1-based index among the loaded names; 0 when absent.
    int LoadedIndex(const char* name) const;
    void ClearLoaded();
    const std::vector<std::string>& Loaded() const { return loaded; }
    // The current location's path; null when none.
    const char* CurrentLoaded() const {
        return currentLoaded < 0 ? nullptr : loaded[static_cast<size_t>(currentLoaded)].c_str();
    }

    std::vector<GameManager::LocationEntry> available;
    std::vector<GameManager::VisitedEntry> visited;

    void CopyEnemyPropsFrom(const std::vector<std::shared_ptr<EnemyProps>>& kept);
    // The scaling's kept sets become copies of these, sorted by file (a file met twice: the first).
    void CopyEnemyPropsTo(EnemyScaling& scaling) const;
    const std::vector<EnemyProps>& EnemyPropsList() const { return enemyProps; }

    void CollectQuestStates(const QuestList& list);
    void CollectDialogStates(const DialogList& list);
    // Each quest or dialog with a stored state of its name (any case) gets it back; the others keep theirs.
    void ApplyQuestStates(QuestList& list) const;
    void ApplyDialogStates(DialogList& list) const;
    const std::vector<QuestState>& Quests() const { return quests; }
    const std::vector<DialogState>& Dialogs() const { return dialogs; }

    // The two portal ends (null: none).
    void SetPortal(int which, const GameManager::PortalRecord* record);
    const GameManager::PortalRecord* Portal(int which) const { return portals[which].get(); }

    // The save file's text. The states of locations not loaded lose their dead destroyable objects first,
    // once.
    std::string WriteText();
    // Writes the text to the game path (in the game folder, renamed over the old file when whole); true
    // when written, and the file becomes the last file.
    bool Write(const char* path);
    // A check of a state read whole before it replaces the running one: false (with the reason) refuses it.
    using Check = std::function<bool(const WorldState& read, std::string* why)>;
    // Reads the file, unless it is the last file (any case), whose state this is: true at once. A missing
    // file, one that cannot be parsed, is cut short (a list left open at its end), lacks a required value or
    // fails the check answers false with the state untouched (the reason logged, naming the file); else the
    // state is the file's, and the file the last file.
    bool Read(const char* path, const Check& check = nullptr);
    // The same over the text of a file of that name. error (when given) receives the reason of a failure.
    bool ReadText(const std::string& text, const char* name, std::string* error = nullptr,
                  const Check& check = nullptr);
    const std::string& LastFile() const { return lastFile; }
    void SetLastFile(const char* path) { lastFile = path ? path : ""; }

private:
    // Reads the parsed tree into this (empty) state; a required value missing throws the parser's error.
    void ReadTree(const struct ParconList* root);

    std::vector<std::unique_ptr<LocationState>> locations;  // sorted by name, any case
    std::vector<std::string> loaded;                        // sorted, any case
    int currentLoaded = -1;
    std::vector<EnemyProps> enemyProps;
    std::vector<QuestState> quests;    // sorted by name, any case
    std::vector<DialogState> dialogs;  // sorted by name, any case
    std::unique_ptr<GameManager::PortalRecord> portals[2];
    std::string lastFile;
};

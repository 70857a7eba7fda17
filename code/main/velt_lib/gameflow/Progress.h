#pragma once
// The game's progress: the game locations the player has entered, the share of them and the experience their
// enemies were worth (enemies and items grow with them), and the quests of the location being played, watched
// for kills and for items the hero takes or gives up. It writes and reads its own section of a save.

#include <cstdint>
#include <string>
#include <vector>

class GameObject;
class ParconCursor;
class ParconWriter;
struct ParconList;

class Progress {
public:
    struct VisitedEntry {
        std::string name, file;
        int32_t value = 0;
    };

    // The share of the game's locations visited (0..1), as last counted.
    float VisitedFraction() const { return visitedFraction; }
    // The experience the enemies of the visited locations were worth at their first visit.
    int32_t VisitedValueSum() const;
    // HearOfVisit, then RecordVisited.
    void AddVisited(const char* name, const char* file, int32_t value);
    // The quests, dialogs and talk topics hear of the visit; the watched quests are those active there.
    void HearOfVisit(const char* name);
    // The visited list takes a game location not yet listed (a second visit keeps the first value).
    void RecordVisited(const char* name, const char* file, int32_t value);
    // The entry of oldName leaves and AddVisited (newName, file, its value) follows; nothing when there is no
    // such entry; without oldName AddVisited (newName, file, 0).
    void RenameVisited(const char* oldName, const char* newName, const char* file);
    // A new game: every quest and dialog reset, nothing visited, nothing watched.
    void ClearVisited();
    // The locations freed: nothing visited, nothing watched (the quests keep their states).
    void Forget();
    // Whether the file's base name (after the last backslash) is one of "gameLocations" (any case).
    bool IsGameLocation(const char* file) const;
    const std::vector<VisitedEntry>& Visited() const { return visited; }
    const std::vector<std::string>& GameLocations() const { return gameLocations; }
    const std::vector<int32_t>& WatchedQuests() const { return watchedQuests; }

    // A death in the current location: each watched quest not bound elsewhere weighs its kill tasks; one
    // settled by it is watched no more.
    void OnObjectKilled(GameObject* victim);
    // An item of that name moved into or out of the hero's pack (null: look at every BRING task again).
    void OnItemTaken(const char* item);

    // "gameLocations" of a configuration file's root: each base name once (any case), kept sorted.
    void ReadConfig(const ParconList* root);
    // Forgets the configuration's game locations.
    void ClearConfig() {
        gameLocations.clear();
        CountVisitedFraction();
    }

    // "trnsVis": the visited locations. Read staged (the running game untouched); restored, every quest and
    // dialog is reset (ClearVisited) and the visited list takes those that are game locations. Written, kept
    // (when given) receives the entries as the text reads back.
    void Write(ParconWriter& writer, std::vector<VisitedEntry>* kept = nullptr) const;
    static std::vector<VisitedEntry> Read(ParconCursor& list);
    void Restore(const std::vector<VisitedEntry>& entries);

private:
    void CountVisitedFraction();

    std::vector<VisitedEntry> visited;       // sorted by name, any case
    std::vector<std::string> gameLocations;  // sorted, any case
    std::vector<int32_t> watchedQuests;
    float visitedFraction = 0;
};

// The row of the visited locations' section of a save, "trnsVis".
void RegisterProgressSection();

#pragma once
// The remembered state of the whole game world: a LocationState for every location the game has left or
// saved and the locations loaded. It lives in memory while the game runs and writes a saved game's ".sav"
// in one pass through one writer: its own sections, then each of the game's owners its own by the rows they
// register (WorldStateSections.h). A file is read into a fresh state, the owners' sections staged beside it,
// which replaces the running one only when the whole file has been read and checked.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gameflow/WorldStateSections.h"
#include "objects/LocationState.h"

class Location;
class ParconWriter;

// Captures the loaded location into the state: its placed objects' records (the town portal's members left
// out), its game objects' records, its camera and traced object, the squares shown on its map.
void CaptureLocation(LocationState& state, Location& location, const char* path);

// The key of the count of top-level lists in a save's "(saveInfo" line.
inline constexpr char kSaveListsKey[] = "lists";

class WorldState {
public:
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

    // The owners' sections of the file last read or written: the state of that file.
    const SaveSections& Sections() const { return sections; }

    // The save file's text: the location states and the loaded list, then every owner's section as it stands
    // now (topLists receives the number of its top-level lists; kept, what a read of the owners' sections
    // would stage). The states of locations not loaded lose their dead destroyable objects first, once.
    std::string WriteText(int* topLists = nullptr, SaveSections* kept = nullptr);
    // The owners' sections of a text written (WriteText's kept) become those of this state: the text written
    // is to be the last file.
    void KeepSections(SaveSections written) { sections = std::move(written); }
    // Writes the text to the game path (in the game folder, renamed over the old file when whole); true
    // when written, and the file becomes the last file, its sections kept.
    bool Write(const char* path);
    // A check of a state read whole before it replaces the running one: false (with the reason) refuses it.
    using Check = std::function<bool(const WorldState& read, std::string* why)>;
    // Reads the file, unless it is the last file (any case), whose state this is, and still holds the text the
    // state was made from: then the state in memory passes the check alone. A missing file, one that cannot be
    // parsed, is cut short (a list left open at its end, or fewer top-level lists than its "(saveInfo" line
    // promises), lacks a required value or fails the check answers false with the state untouched (the reason
    // logged, naming the file); else the
    // state is the file's, and the file the last file.
    bool Read(const char* path, const Check& check = nullptr);
    // The same over the text of a file of that name. error (when given) receives the reason of a failure.
    bool ReadText(const std::string& text, const char* name, std::string* error = nullptr,
                  const Check& check = nullptr);
    const std::string& LastFile() const { return lastFile; }
    // The file whose text (madeFrom) this state is; null: none. A state of no text given is read again.
    void SetLastFile(const char* path, std::string_view madeFrom = {});

private:
    // Reads the parsed tree into this (empty) state; a required value missing throws the parser's error.
    // Answers the number of top-level lists the file's "(saveInfo" line promises after it, -1 when it
    // promises none (an older save).
    int ReadTree(const struct ParconList* root);
    // Parses the text of a file of that name and hands its root to read; false with the reason when it cannot
    // be parsed, is cut short or read throws the parser's error.
    template <class ReadRoot>
    static bool ParseText(const std::string& text, const std::string& fileName, std::string* error, ReadRoot read);

    std::vector<std::unique_ptr<LocationState>> locations;  // sorted by name, any case
    std::vector<std::string> loaded;                        // sorted, any case
    int currentLoaded = -1;
    SaveSections sections;
    std::string lastFile;
    // The size and hash of the last file's text, to tell whether the file on disk is still that one.
    size_t lastFileSize = 0, lastFileHash = 0;
    bool lastFileKnown = false;
};

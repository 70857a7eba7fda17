#pragma once
// The location's files: the location text (".trn") and its side files, the baked light (".col"), the walk
// area with the squares' links (".area") and the game objects (".dyn"). It reads them into the location,
// writes them back (the files and the backups of the old ones written aside, then installed together, all or
// none) and holds what the location text sets that no other part of the location keeps.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/StandardCamera.h"

class LocationFileSite;
class LocationState;
class PlacedObject;

// The files a save writes, in install order.
enum LocationFileKind { kTrnFile, kColFile, kAreaFile, kDynFile, kNumLocationFileKinds };

struct LocationSaveReport {
    // Each kind: installed over the current file (the previous one kept as the backup).
    bool installed[kNumLocationFileKinds] = {};
};

// Whether the text at path (a game path) reads as a location: a "size" entry the reader makes a terrain
// of. False for a file that is not there.
bool ReadsAsLocation(const char* path);

class LocationFiles {
public:
    static constexpr int kMaxCellIds = 64;  // "MAX_OBJECT_VERTEX" and "MAX_OBJECT_OVER" at most
    static constexpr int kMaxWaterTextures = 50;
    static constexpr int kDefaultFogStart = -900, kDefaultFogEnd = -1250;

    LocationFiles(LocationFileSite& location, StandardCamera& camera);
    LocationFiles(const LocationFiles&) = delete;
    LocationFiles& operator=(const LocationFiles&) = delete;

    // Reads the location from its text at path (a game path) and the side files beside it, freeing what
    // the location held. A non-zero width or height makes a new location of that size: the file lends only
    // its header and its side files, and then only when they fit the new grid. state (null: none) is the
    // saved state of the location. A missing file or an entry lacking a value it needs is fatal.
    void Load(const char* path, int newWidth, int newHeight, const LocationState* state);

    // The same from texts in memory (an empty light or walk-area text: none); the game objects are not read.
    struct Texts;
    void LoadFromMemory(const char* path, const Texts& texts, int newWidth, int newHeight);

    // Writes the location's files for path: the text, the baked light, the walk area and the game objects.
    // compact leaves out the texture records and ground models no square uses (and the water textures when
    // no square holds water). The files go into the folder of path in the game folder, where the location is
    // read from, each old one kept as the folder's "_old" backup; they are installed all or none. False (with a
    // log line, the old files as they were) when the text cannot be made (a name the reader would misparse),
    // the folder cannot be written, or any file or backup cannot be written or installed; the report tells
    // which files were installed.
    bool Save(const char* path, bool compact, LocationSaveReport* report = nullptr);

    // The text, baked light and walk area as Save writes them, without installing anything.
    struct Texts {
        std::string trn, col, area;
    };
    bool MakeTexts(bool compact, Texts* out);

    // The walk area and the squares' walk links from the bytes of an ".area" file. False when the walk area
    // block cannot be read, or links follow it that are not one record per square of this grid (either is
    // logged, naming path).
    bool ReadAreaFile(const std::string& bytes, const char* path = "");
    bool LoadAreaFile(const char* path);
    std::string AreaFileBytes() const;

    // The objects' finish after a load or a restore: each placed object refreshed (objects, then dev models;
    // colLoaded keeps the colours the light file gave, reentering skips what stands), the render list is
    // rebuilt; with a state, the camera
    // takes the saved place and traces the saved object (-1 when it is gone), and the records let their
    // objects go.
    void RefreshAfterLoad(bool colLoaded, const LocationState* state, bool reentering);
    // Entering the location again after a saved game was loaded: it is not read again but set back to the
    // state (its placed objects reset and given their records, its game objects rebuilt from the records).
    void RestoreState(const LocationState& state);
    // Set by a game load for a location that is not the current one, cleared by RestoreState.
    uint8_t pendingRestore = 0;
    // With a state: its static record for the object's file id applied to the object.
    static void ApplyStaticRecord(PlacedObject* object, const LocationState& state);
    // The squares the state shows on the location map are shown; with hideOthers every other is hidden.
    void ShowStateRectsOnMap(const LocationState& state, bool hideOthers);

    // What the location text sets, back to what a location without a file has.
    void ResetSettings();
    bool persistent = false, available = false;
    int highScarp = 0;
    uint8_t walkByMouse = 0;
    std::string mapEdgeTexture, mapCornerTexture, mapWaterTexture;  // texture names
    std::string fileName;                                           // the location text's path
    StandardCamera& camera;  // the location's own, whose keys the location text holds
    // The height step's ratio to the square size as read, written back while the height step is unchanged so
    // that a file saved again is the same.
    float heightRatio = 0;

private:
    bool InstallFiles(const char* path, const std::array<const std::string*, kNumLocationFileKinds>& contents);
    void LoadWith(const char* path, int newWidth, int newHeight, const LocationState* state, const Texts* memory);

    LocationFileSite& location;
};

// The backup of the map picture saved beside the location: "_old_image.tga" in its folder.
std::string LocationImageBackupPath(const char* path);
// Copies the file, when there is one, over the backup; false when it was there and could not be kept.
bool KeepLocationBackup(const char* current, const char* backup);

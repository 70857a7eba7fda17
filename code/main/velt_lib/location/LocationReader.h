#pragma once
// The reading of one location text into a location, shared by the reader's entry handlers: the entries of
// the terrain (LocationReader.cpp) and those of the placed objects, bridges, groups and half-cell links
// (LocationReaderObjects.cpp).

#include <memory>
#include <string>
#include <vector>

#include "location/LightFile.h"

class BridgeView;
class DevObjectView;
class LocationFileSite;
class LocationFiles;
class LocationState;
class ParconCursor;
class PlacedObject;

// The writer's side of the placed objects: their "obj" entries (dev models first) with their baked-light
// records, the bridges and the groups; then the half-cells' links.
// False (nothing to save) when an object's entry would not read back.
bool AppendPlacedObjectEntries(LocationFileSite& location, std::string& trn, std::string& col);
void AppendCellLinks(const LocationFileSite& location, std::string& trn);

struct LocationReader {
    LocationReader(LocationFileSite& location, LocationFiles& files) : location(location), files(files) {}
    ~LocationReader();
    LocationReader(const LocationReader&) = delete;
    LocationReader& operator=(const LocationReader&) = delete;

    // One log line naming the file and the entry being read; the entry changes nothing.
    void Reject(const char* why) const;
    // Handles the entry under the cursor (a list); unknown keywords are passed over.
    void ReadEntry(ParconCursor& cursor);

    // Brings the half-cells and squares in step with the vertices read since the last time.
    void SettleTerrain();

    // The placed-object entries.
    void ReadObject(ParconCursor& cursor);
    void ReadBridge(ParconCursor& cursor);
    void ReadGroup(ParconCursor& cursor);
    void ReadCellLinks(ParconCursor& cursor);
    // What was read joins the location: dev objects, objects (ids from 1 in file order), bridges.
    void AddObjectsRead();
    // The bridge read with that id (the first of the id), or null; its index in bridges when asked.
    BridgeView* FindBridgeById(int id, size_t* index) const;
    // Takes the bridge out of everything read so far and deletes it.
    void DropBridge(size_t index);

    LocationFileSite& location;
    LocationFiles& files;
    const LocationState* state = nullptr;
    std::string path;
    bool newLocation = false;
    int newWidth = 0, newHeight = 0;
    LightFileReader col;
    int cellGroundIds = 3, cellOverIds = 4;
    bool smokeColorSet = false;
    bool terrainUnsettled = false;
    // The grid of "size" was made without its half-cells, normals and terrain boxes: the first entry that
    // reads the terrain, or the load's end, makes them from the heights read by then.
    bool gridFresh = false, normalsPending = false;
    void SettleNormals();
    // The entry being read, for messages: its position in the file, its keyword and what more names it.
    std::string EntryName() const;
    int entryIndex = 0;
    const char* entryKeyword = "";
    std::string entryDetail;
    // Read so far, owned here until they join the location (released if the read fails on the way).
    std::vector<PlacedObject*> objects;
    std::vector<BridgeView*> bridges;
    std::vector<DevObjectView*> devObjects;
};

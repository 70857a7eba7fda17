#pragma once
// Collision data objects: vertical prisms of a bottom and a top polygon with walls between them and
// optional floor and ceiling caps. The game keeps one list of them, loaded from the file the scripts
// name; each becomes a triangle collision model that answers the scripts' ray queries.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "collision/GrowArray.h"

class Area;
class Background;
class InputFrame;
class CollisionModel3D;
class DataStream;
struct ScriptFunctionDef;

class CDO {
public:
    static constexpr int kNameSize = 32;  // with the terminator

    CDO();
    ~CDO();
    CDO(const CDO&) = delete;
    CDO& operator=(const CDO&) = delete;

    // Empties the object: no vertices, walls or caps, no model, no outline, no name.
    void Free();
    // One record of the list file. False (the object emptied) when the record is cut short or damaged:
    // walls, cap edges or caps not in whole pairs and triples, unequal bottom and top counts, an index
    // outside the vertices, a point that is no usable coordinate (UsableCDOPoint). Names longer than 31
    // characters are cut. failure (when given) receives what was wrong.
    bool Read(DataStream* stream, const char** failure = nullptr);
    void Write(DataStream* stream) const;
    // The collision model of the walls and the caps switched on; none without walls.
    void BuildCollisionModel();

    // The outline being drawn while the object has no vertices, made on first use.
    Area* GetOutline();
    // Turns the outline into the prism: its vertices become the bottom and, raised by 10, the top; open
    // triangle edges become walls, shared ones cap edges, the triangles caps. False (nothing changed)
    // without an outline vertex or with more than 16-bit indices can number.
    bool MakePrism();
    void SetName(const char* newName);

    // The collision-block editor, one frame: outlining while the object has no vertices ("e" makes the
    // prism), else caps, heights and dragging of its vertices.
    void EditorUpdate(Background* view, const InputFrame& input);
    // The object's caps, walls and edges (or its outline editor); the current object with its markers (the
    // one under the frame's mouse).
    void Draw(bool current, const InputFrame& input);
    // The first of the points whose screen position lies within pickRadius of (x, y); -1 when none.
    int32_t PickVertex(const GrowArray<Vector3>& points, int x, int y) const;

    GrowArray<int16_t> walls;     // pairs (i, j): a wall between bottom i, j and top i, j
    GrowArray<int16_t> capEdges;  // pairs: inner edges of the cap triangulation, drawn only
    GrowArray<int16_t> caps;      // triples: the cap triangles
    GrowArray<Vector3> bottom;
    GrowArray<Vector3> top;  // one per bottom vertex
    uint8_t bottomCap = 0;
    uint8_t topCap = 1;
    std::unique_ptr<CollisionModel3D> pColModel;
    // Editor state.
    int32_t dragState = 0;  // 0 idle, 1 moving a bottom vertex, 2 moving a top vertex, 3 raising a top vertex
    int32_t pickedVertex = -1;
    int32_t raiseMouseY = 0;
    float raiseHeight = 0;
    std::unique_ptr<Area> pOutline;
    float heightStep = 1.0f;
    float pickRadius = 8.0f;
    char name[kNameSize] = {};
    uint8_t disabled = 0;  // disabled objects are skipped by ray queries
};

class CDOList {
public:
    void Clear();
    // The record count and that many records. A damaged or short file leaves the list empty, says so
    // on the console and answers false; failure (when given) receives what was wrong.
    bool Read(DataStream* stream, const char** failure = nullptr);
    void Write(DataStream* stream) const;
    void BuildAll();
    // The ray from origin toward target, up to target, against every enabled object: the first hit, or
    // with nearest the hit nearest the origin.
    bool RayCollision(const Vector3& origin, const Vector3& target, Vector3* hit, bool nearest) const;
    // The first object of that name (exact comparison), or null.
    CDO* Find(const char* name) const;
    // The collision-block editor, one frame: adding ("ins"), choosing ("tab", ctrl and a click) and
    // removing ("del") objects, and the current object's own editing. The window title shows the
    // current object's name.
    void EditorUpdate(Background* view, const InputFrame& input);
    void Draw(const InputFrame& input) const;

    std::vector<std::unique_ptr<CDO>> objects;
    int current = 0;  // the editor's current object
};

extern CDOList cdoList;
// The file last given to CDOLoad; empty after CDOFree.
constexpr size_t kMaxCDOFileName = 259;
extern std::string cdoFileName;
// Empties cdoList and forgets its file.
void FreeCDOs();
// Remembers the file as cdoFileName (the editor saves to it) and reads it (LoadCDOFile).
void LoadCDOList(const char* file);

// Writes cdoList to a new file beside the game path (in the game folder, else in the data home when the
// game folder cannot take it) and renames it over the old one, so a failed save leaves the old file
// whole. False when no place could take it; writtenPath (when given) receives the real path used.
bool SaveCDOFile(const char* gamePath, std::string* writtenPath);
// Reads the game path into cdoList and builds the models; the list stays empty, with a log line naming the
// file, when it does not open or is damaged.
void LoadCDOFile(const char* gamePath);

// Points beyond this distance on any axis, or not numbers at all, make the ray tests' products overflow
// (every ray then hits at its own origin): the list file may not hold them.
inline constexpr float kMaxCDOCoordinate = 1.0e9f;
bool UsableCDOPoint(const Vector3& point);

// The script functions CDOLoad, CDOFree, CDORayCol, CDOSetState and CDOGetState: the script host's
// collision group.
std::span<const ScriptFunctionDef> CDOScriptFunctions();

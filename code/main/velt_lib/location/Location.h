#pragma once
// The location: the place the game runs in, with its object manager, its height grid of vertices, squares
// and half-cells, the three quadtrees over them (terrain, walk surface, object buckets) and the two object
// grids. What the game objects reach of it (the manager, the map colour, the square size, the editor's
// picked object, its path) and what the static models' light needs (the sun, the shadow factor, the
// force-alpha levels, the ray tests, the terrain between a point and the sun) go through the two views;
// what the grid's records ask of it (the grid, the water, the tiles, the sun's lowest light, the shadow
// casters, the map frame) through TerrainSite, which builds on both; what its files read and write (the
// settings of the location text, the steps of a load) through LocationFileSite, which builds on that.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/SoundSystem.h"
#include "base/Math3D.h"
#include "collision/Area.h"
#include "collision/PathPos.h"
#include "graphics/Projection.h"
#include "location/BridgeDefinition.h"
#include "location/BridgeView.h"
#include "location/Brushes.h"
#include "location/CurrentLocation.h"
#include "location/DevObjectRegistry.h"
#include "location/DevObjectView.h"
#include "location/EditorState.h"
#include "location/FrameLists.h"
#include "location/GroundBatch.h"
#include "location/LocationBridges.h"
#include "location/LocationCamera.h"
#include "location/LocationFileSite.h"
#include "location/LocationFiles.h"
#include "location/LocationGround.h"
#include "location/LocationLook.h"
#include "location/LocationPicks.h"
#include "location/LocationQueries.h"
#include "location/LocationWalkArea.h"
#include "location/LocationWalker.h"
#include "location/LocationWater.h"
#include "location/MapBackground.h"
#include "location/MousePick.h"
#include "location/ObjectBuckets.h"
#include "location/ObjectFiling.h"
#include "location/ObjectLights.h"
#include "location/PathFinder.h"
#include "location/PlacedObjects.h"
#include "location/QuadNode.h"
#include "location/Ramps.h"
#include "location/RayTestable.h"
#include "location/StaticLighting.h"
#include "location/TerrainGrid.h"
#include "location/TerrainRect.h"
#include "location/TerrainSite.h"
#include "location/TerrainVertex.h"
#include "location/TileTables.h"
#include "location/WaveEmitter.h"
#include "location/WaveRings.h"
#include "models/ModelLocation.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/Object3D.h"
#include "objects/SceneObject.h"

class BoxSelection;
class InputFrame;
class MovingObject;
class DevObject;
class ObjectGroup;
class LocationObject;
class PlacedObject;
class PtrArray;
class LightManager;
struct TextureEntry;
class ParconCursor;
class WalkingPath;

class Location : public LocationFileSite {
public:
    static constexpr float kDefaultRectSize = TerrainGrid::kDefaultRectSize;
    static constexpr uint32_t kDefaultMapColor = 0xAAFFEEBB;
    static constexpr float kDefaultShadowLight = 0.5f;

    Location();
    ~Location() override;

    GoList* Objects() final { return goList.get(); }
    const SceneObject* CurrentObject() const final { return currentObject; }
    void SetCurrentObject(SceneObject* object) final { currentObject = object; }
    const char* Path() const override { return path.c_str(); }

    // The sun's direction and colour, which the static models light by.
    Vector3 LightDir() const final { return lightDir; }
    Vector3 LightColor() const final { return lightColor; }

    // The nearest object of the list (RayTestable*) that start-end meets within *distance (then updated),
    // or null. shadowTest considers only the objects that cast shadows.
    RayTestable* RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end, Vector3* hit,
                                float* distance, bool shadowTest, const void* skip) const;

    // The water colours and textures, the shore wave emitters and their rings.
    LocationWater& Water() final { return water; }
    const LocationWater& Water() const { return water; }
    // A new, empty grid of w x h squares of sizeX x sizeZ, centred on the origin (the location freed first).
    // Sizes the grid does not allow (TerrainGrid::SizeAllowed) are refused with a log line and leave the
    // location as it was.
    static constexpr int kMaxGridSide = TerrainGrid::kMaxGridSide;
    void CreateGrid(int w, int h, float sizeX, float sizeZ, float heightFactor, bool settleLater = false) final;
    // Releases the grid, the trees, the buckets and every object, leaving the location as constructed.
    void Free() final;

    // The location's name, and the game path of the location text it was loaded by (empty when none).
    const std::string& Name() const final { return name; }
    void SetName(std::string text) { name = std::move(text); }
    void SetMapColor(uint32_t color) { mapColor = color; }
    // The sun: its direction from the sun into the scene, and its colour.
    void SetLightDir(const Vector3& direction) { lightDir = direction; }
    // Also kept packed: setting the lights up again after a load takes the packed colour.
    void SetLightColor(const Vector3& color) final {
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        SetLightColor(0xFF000000u | byte(color.x) << 16 | byte(color.y) << 8 | byte(color.z));
        lightColor = color;  // as given, until the lights are set up again
    }

private:
    std::string name;
    std::string path;
    uint32_t mapColor = kDefaultMapColor;
    SceneObject* currentObject = nullptr;  // the editor's picked object
    Vector3 lightDir = DefaultLightDir();  // from the sun into the scene
    Vector3 lightColor{1, 1, 1};
    uint8_t forceAlphaHi = kDefaultForceAlphaHi;
    std::unique_ptr<GoList> goList;
    float minLight = 0.25f;
    float shadowLight = kDefaultShadowLight;
    uint8_t forceAlphaLo = kDefaultForceAlphaLo;
    uint8_t forceAlphaVhi = kDefaultForceAlphaVhi;
    TerrainGrid grid;  // empty until CreateGrid
    LocationWater water{*this};
    ObjectFiling filing{grid};

public:
    // The placed objects: their ids, name order and render list, and the editor's hold on them.
    PlacedObjects& Placed() final { return placed; }
    const PlacedObjects& Placed() const { return placed; }
    // The ground types, model tiles, texture records and texture groups.
    TileTables& Tiles() final { return tileTables; }
    const TileTables& Tiles() const { return tileTables; }

private:
    TileTables tileTables;
    PlacedObjects placed{*this};

public:
    // The walk area, its links and the objects' walkers on it.
    LocationWalkArea& WalkArea() final { return walkArea; }
    const LocationWalkArea& WalkArea() const { return walkArea; }
    // The path finder over the grid and the walk area.
    PathFinder& Paths() { return paths; }

private:
    LocationWalkArea walkArea{*this, grid, devObjects, paths};
    PathFinder paths{grid, walkArea};

public:
    // The bridges and the definitions they share.
    LocationBridges& Bridges() final { return bridges; }
    const LocationBridges& Bridges() const { return bridges; }

private:
    LocationBridges bridges{*this, grid};

public:
    // The developer objects.
    DevObjectRegistry& DevObjects() final { return devObjects; }
    const DevObjectRegistry& DevObjects() const { return devObjects; }

private:
    DevObjectRegistry devObjects{*this, placed};

private:
    // Game objects walking on the walk area (moving objects): each object's walker stands for one of the
    // walk area's walkers, and their paths are the location's path buffers.
    bool WalkAreaLinked() const override { return walkArea.linked != 0; }
    PathView* NewPath(int capacity) override;
    void DeletePath(PathView* path) override;
    // The walk triangle under the point (DropPoint without the ground): its point and triangle; false when
    // none.
    bool DropPointOnArea(const Vector3& point, Vector3* out, AreaTriangle** triangle) override;
    bool FindPath(WalkerView* walker, const Vector3& point, AreaTriangle* triangle, PathView* path, int radius,
                  bool smooth) override;
    bool RequestPath(WalkerView* walker, float distance, int radius) override;

public:
    // Terrain drawing, water and the grid's queries.
    // The point moved 0.1 inside its square (off the square's diagonal) and dropped onto the walk surface.
    bool DropOnGround(const Vector3& point, Vector3* out, const void** triangle) const;
    // Draws the terrain tree's squares: pass 0 the ground, pass 1 the overlays and water.
    void RenderTerrain(int pass);

    // The model tiles, texture records and ground types (the squares' layers taken from the records go too).
    void FreeTileTables();
    // What the objects, the static models and the editor ask of the squares and the lights.
    float RectSizeX() const override { return grid.RectSizeX(); }
    uint8_t ForceAlphaLevel(const char* name) const override;
    // Chooses the base texture layer of the square (row x w + column) from its corners' ground keys (their
    // tiles' keys where they give one; the keys are texture codes): a non-zero step moves it to the next
    // alternative record (the previous one below 0); with step 0 a base layer of a record for those codes is
    // kept unless force is set. No record: no base.
    void TextureRect(int square, int step, bool force) final;
    void SetRectLayer(TerrainRect& rect, int layer, const TextureRecord* record, int rotation);
    // The editor's texture brush group: only a group some tile uses is taken.
    void SetActiveGroupTexture(int id) final;

    // The filing of placed and game objects in the grid's buckets, squares and half-cells.
    ObjectFiling& Filing() { return filing; }

    // The lights the objects are drawn with: the manager they choose theirs from and the device lighting.
    ObjectLights& ObjectLighting() { return objectLights; }

    // Heights, the game objects in a box and the actors alerted round a point.
    LocationQueries& Queries() { return queries; }
    const LocationQueries& Queries() const { return queries; }
    // The mouse picks and the placement of objects in half-cells.
    LocationPicks& Picks() { return picks; }
    const LocationPicks& Picks() const { return picks; }

private:
    LocationQueries queries{grid, *goList};
    LocationPicks picks{*this, placed, mousePick, lists, camera, bridges, filing};
    TextureEntry* mapEdgeTexture = nullptr;
    TextureEntry* mapCornerTexture = nullptr;
    ObjectLights objectLights;
    GroundBatch groundBatch;

public:
    // The running effects, made on first use through objectEffectHooks.newEffectList (null without it).
    // The game objects are freed before the effects, so owners can give theirs back.
    EffectListView* Effects() final;

private:
    std::unique_ptr<EffectListView> effectList;

public:
    // The location's files: reading, writing and what the location text sets.
    LocationFiles& Files() { return files; }
    const LocationFiles& Files() const { return files; }

private:
    LocationFiles files{*this, camera};

public:
    // The editor's height edits and ramps, and its area brushes.
    LocationRamps& Ramps() { return ramps; }
    TerrainBrushes& Brushes() { return brushes; }
    const TerrainBrushes& Brushes() const { return brushes; }
    // The static light: the sun, the light points and the placed objects' baked light.
    StaticLighting& Lighting() { return lighting; }
    const StaticLighting& Lighting() const { return lighting; }
    // The editor's picks, held objects, switches and clocks.
    EditorState& Editor() { return editor; }
    const EditorState& Editor() const { return editor; }

private:
    EditorState editor;
    LocationRamps ramps{grid, ground, look};
    TerrainBrushes brushes{grid, ground, look, ramps};
    StaticLighting lighting{*this, devObjects, look, placed};

public:
    // The map view: the squares' icons, the shown placed objects' icons (as UpdateMapVisibility left them)
    // and the game objects'.
    void DrawMapIcons();
    // Marks the placed objects the map shows: in view, not hidden and with an icon shown.
    void UpdateMapVisibility();

    // The light colour (0xAARRGGBB): the sun light, the ambient colour (0.55 of the light), the water
    // colours and every object's colours follow it.
    void SetLightColor(uint32_t argb);
    // Updates and drawing on or off (the 2D background does it as its margins leave a view or none).
    void Enable(bool on);
    void EnableEditor(bool on);
    // The game's light manager takes the sun and the location's light points (while current).
    void SetupLights();
    void ReleaseLights();
    LocationLook& Look() final { return look; }
    const LocationLook& Look() const { return look; }

    // The ground's texture fills, water areas, shores and ground models.
    LocationGround& Ground() final { return ground; }

    // Entering and leaving: the sound set heard, the camera's far distance, the game objects told, the
    // switches, the music, the lights and, at start, the location's title on the HUD (removed without one).
    void Start();
    void Stop();
    // After the display mode changed: the lights again and the view rebuilt.
    void OnDisplayModeChanged();
    // The name, else the file's short name.
    const char* GetName() const { return name.empty() ? shortName.c_str() : name.c_str(); }
    // The name and its localised text ("trnName." and the name; none when the texts have no such key);
    // null clears both.
    void SetLocalName(const char* text) final;
    // Null when there is none.
    const char* BioName() const final { return bioName.empty() ? nullptr : bioName.c_str(); }
    const char* Music() const final { return music.empty() ? nullptr : music.c_str(); }
    const char* LocalName() const { return hasLocalName ? localName.c_str() : nullptr; }
    // The bio (region) name and its localised text ("bioName." and the name), as SetLocalName.
    void SetBioName(const char* text) final;
    const char* LocalBioName() const { return hasLocalBioName ? localBioName.c_str() : nullptr; }
    // The music file (null or "" leaves none): stops what plays and plays the new one.
    void SetMusic(const char* text);
    // A footstep on the ground type (0..10) walking or running, falling back on the other gait of the
    // ground and then on GROUND walking; the sound's id, 0 when none plays.
    int PlayStepSound(const Vector3& position, int groundType, bool running);
    SoundSet& Sounds() final { return soundSet; }

    // The town portal's group (location_objects/Portal.h places and removes it), kept alive by its members;
    // null when none is placed. Forgotten when the location is freed, as its members go then.
    ObjectGroup* Portal() const { return pPortal; }
    void SetPortal(ObjectGroup* group) { pPortal = group; }

private:
    ObjectGroup* pPortal = nullptr;
    LocationLook look;
    LocationGround ground{*this};
    std::string shortName;
    std::string localName, bioName, localBioName, music;
    bool hasLocalName = false, hasLocalBioName = false;
    SoundSet soundSet;

public:
    // Drawing the location into the 3D view once per drawn frame: fog, terrain, the render lists' objects in
    // three passes, shadows, water and rings, then the map view. Nothing while drawing is off or the
    // margins leave no view, unless the map picture is being made.
    void Render();
    // The objects of the list in the pass, from the last to the first when backwards, each with its
    // lighting; in the editor tinted by its selection, the current object red while it may not be placed
    // there and, while held, with its placement guides first.
    template <typename Object>
    void DrawObjectList(const std::vector<Object*>& list, int pass, bool backwards);
    // The stencil shadows, and the screen darkened where they marked a shadow.
    void DrawShadowsStencil();
    void DrawShadowOverlay();
    // In 2D overlay mode after the scene: the shadows darkened, the objects' overlays, the editor's panels.
    void DrawEditorOverlay();
    // Saves the location's files for path (see LocationFiles::Save), then renders one frame of it as the map
    // picture and writes it beside them as "_image.tga" at width x height. The save's answer.
    bool SaveWithImage(const char* path, bool compact, int width, int height);
    // Renders one frame (the caller sets the picture modes) and writes it at width x height as the path
    // without its extension followed by "_image.tga"; false when nothing was written.
    bool SaveFramePicture(const char* path, int width, int height);

    // The map view's background picture.
    MapBackground& Map() { return mapBackground; }
    const MapBackground& Map() const { return mapBackground; }

    // The location's game camera (its keys are the location text's) and how it sees the location.
    StandardCamera& Camera() { return camera; }
    CameraLocation& CameraView() { return cameraView; }
    // The game's frame for the current location: the camera, the mouse pick, the objects' ticks, the fade of
    // what hides the hero, the game objects' update, the commands (the player's, when the game gives them),
    // this frame's lists and the listener. The frame given is the pass's while it runs (FrameInput, what a
    // game object's thinking hears), and is handed down to each.
    void Update(const InputFrame& input, FrameCommands* commands = nullptr);
    // The fixed 50 ms step: the water frame, the wave emitters and the objects' steps.
    void Step();
    // This frame's lists (Lists()) from the placed objects in view and the game objects shown.
    void BuildRenderLists();

    // This frame's lists: the placed objects in view drawn transparent, everything drawn, the transparent
    // ones farthest first, and the game objects drawn.
    FrameLists& Lists() { return lists; }
    const FrameLists& Lists() const { return lists; }
    // What lies under the mouse this frame.
    const MousePick& Pick() const { return mousePick; }
    MousePick& Pick() { return mousePick; }
    // Counts the editor's switches on and off: a walk the player steers with the held button ends at one.
    uint32_t EditorSwitches() const { return editorSwitches; }
    // Called without arguments when the hero's life falls low or it lacks energy for its weapon.
    EventHandler& OnLowLife() { return onLowLife; }
    EventHandler& OnLowEnergy() { return onLowEnergy; }
    // The editor's frame while a path is edited (Editor().EditedPath(); the editor calls it after its
    // autosave): the path's editing only, and Enter ends it.
    void EditPathFrame(const InputFrame& input);

private:
    MapBackground mapBackground;
    EventHandler onLowLife, onLowEnergy;
    FrameLists lists;
    MousePick mousePick;
    uint32_t editorSwitches = 0;
    // The window pixels the last stencil shadows can have marked ([left, right) x [top, bottom), y down), unless
    // they may lie anywhere: the overlay darkens only these.
    ScreenRect shadowPixels;
    bool shadowsAnywhere = true;
    void FadeVisibleObjects(GameObject* hero);
    void PickUnderMouse(const InputFrame& input);
    void InsertTransparent(SceneObject* object);

    StandardCamera camera;
    LocationCamera cameraView{*this, look};

    // The site interfaces: the records, the parts, the game objects and the static models reach these through
    // TerrainSite, LocationFileSite and the two views they build on, not through the location itself; final
    // where the location's own code calls them without a virtual call.
    // What the game objects ask of it (the objects' LocationView).
    uint32_t MapColor() const final { return mapColor; }
    uint8_t ModelViewFlags() const override { return editor.modelViewFlags; }
    void DetachGameObject(GameObject* object) override;
    // Takes the game object out of this frame's lists (drawn, transparent, visible), the hover and the
    // editor's pick.
    void RemoveFromModelRecords(GameObject* object) override;
    // The objects' view of the walk surface: the point dropped onto the walk triangles (the walker moved
    // there) or onto the ground.
    bool DropPoint(const Vector3& point, WalkerView* walker) override;
    bool DropOnGround(const Vector3& point, Vector3* out) override;
    float SurfaceHeightAt(float x, float z) const override;
    WalkerView* NewWalker() override;
    void DeleteWalker(WalkerView* walker) override;
    // Files the object in the buckets (at most nine) and squares its rectangle touches, recorded in the
    // object's links; each first takes it out of where it was.
    void AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) override {
        filing.AddGameObjectToBuckets(object, x0, z0, x1, z1);
    }
    void AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) override {
        filing.AddGameObjectToRects(object, x0, z0, x1, z1);
    }
    void RemoveGameObjectFromBuckets(GameObject* object) override { ObjectFiling::RemoveGameObjectFromBuckets(object); }
    void RemoveGameObjectFromRects(GameObject* object) override { ObjectFiling::RemoveGameObjectFromRects(object); }
    // Device lighting for drawing the object (null: off): on for game objects, which then choose their
    // lights from the location's light manager; off for the others.
    void ApplyObjectLighting(const GameObject* object) override;
    // The direction the light points nearest the point shine from onto it (the sun's without points).
    Vector3 ObjectLightDirection(const Vector3& point) override;

    // What the static models ask of it (ModelLocation).
    float ShadowLight() const override { return shadowLight; }
    bool RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end,
                        const void* skip) const override;
    bool RayToLight(const Vector3& start) const override;

    // What the grid's records and the location's parts ask of it (TerrainSite).
    Location* AsLocation() final { return this; }
    // Takes a placed object or game object out of this frame's drawn, transparent and fading lists, the
    // editor's pick and the box selection: everything that removes one from the location goes through here.
    void RemoveFromFrameLists(SceneObject* object) final;
    void ChooseMapAgain() final { mapBackground.needsPlacement = true; }
    // The darkest the sun leaves a terrain vertex.
    float MinLight() const final { return minLight; }
    // The placed objects other than the editor's current one whose shadow rectangle meets the x/z
    // rectangle minimum..maximum (edges included).
    void CollectShadowCasters(std::vector<RayTestable*>& list, const Vector3& minimum,
                              const Vector3& maximum) const final;
    // The placed objects other than the editor's current one whose box rectangle holds the x/z point (edges
    // included), as RayTestable*.
    void CollectObjectsOverPoint(float x, float z, PtrArray& list) const final;
    // The batch the ground pass is gathering into, or null outside it.
    GroundBatch* GatheringGround() final { return groundBatch.Gathering() ? &groundBatch : nullptr; }
    // Debug views of the squares: 1 mesh normals, 2 squares holding game objects.
    uint8_t ShowRectObjects() const final { return editor.showRectObjects; }
    // The map frame's textures beside edge and corner squares, held (released when the location is freed).
    TextureEntry* MapEdgeTexture() const final { return mapEdgeTexture; }
    TextureEntry* MapCornerTexture() const final { return mapCornerTexture; }
    LightManager* Lights() const final { return objectLights.Manager(); }

    // What its files set (LocationFileSite).
    // Empties this frame's lists and forgets what was under the mouse.
    void ClearFrameLists() final;
    void SetPath(std::string text) final { path = std::move(text); }
    const float* SmokeColor() const final { return look.smokeColor; }
    void SetSmokeColor(int r, int g, int b) final { look.SetSmokeColor(r, g, b); }
    // The force-alpha levels: 0 "FORCE_ALPHA_LO", 1 "FORCE_ALPHA_HI", 2 "FORCE_ALPHA_VHI".
    uint8_t ForceAlpha(int which) const final;
    void SetForceAlpha(int which, uint8_t level) final;
    // The map frame's textures by name, taken from the texture cache (an empty name: none).
    void SetMapFrameTextures(const char* edge, const char* corner) final;
    // Every square chooses its base texture layer anew from its corners' codes.
    void TextureAllRects() final;
    void SetFog(int32_t start, int32_t end) final { look.SetFog(start, end); }
    void SetBkgColor(uint32_t argb) final { look.bkgColor = argb; }
    // Outside the editor the camera keeps within the "_edge_0" / "_edge_1" points' rectangle.
    void UpdateCameraLimits() final;
    void SetShortName(std::string text) final { shortName = std::move(text); }
    // The music file; null or "" leaves none. SetMusic also stops what plays and plays the new one.
    void SetMusicName(const char* text) final;

    // The location's own steps of drawing, lighting and loading.
    // For the held object: a vertical line through it and axis crosses at it and on the ground below.
    void DrawHeldObjectGuides();
    // Stencil shadows: volumes in two passes (increment on front faces, decrement on back faces), or the
    // objects' shadows in one; flat shadows without a stencil buffer.
    void DrawShadowVolumes();
    void DrawShadowsFlat();
    void ApplyColoursToObjects();
    // The sound listener: in front of the camera's focus point, toward the camera; false for no grid.
    bool Listener(Vector3* point, Vector3* direction);
};

// The effects-detail bits (fxDetailFlags, with the objects): 1 water layer, 2 waves, 4 terrain-effect
// animation, 8 animated terrain effects, 16 object effects.
// Levels 1..4 (0, 1, 23 and 31); other levels change nothing.
void SetFxDetail(int level);
// The level of fxDetailFlags; an unknown value becomes 31 (level 4).
int GetFxDetail();

// The object list of the current location (CurrentLocation.h); null when there is none.
extern GoList* goList;
// The walker of the list whose half-radius circle holds the point most deeply (the first found when
// firstOnly), or null.
PathPos* FindWalkerAtPoint(const std::vector<PathPos*>& walkers, const Vector3& point, bool firstOnly);

// The current location as the static models see it (staticModelHooks.currentLocation); null when none.
ModelLocation* CurrentLocationForModels();
// A position name as the scripts give one (foundationHooks.resolvePositionName): the developer point of that
// name in the current location. 0 when found, with its position; otherwise 1 and *out untouched.
int ResolvePointName(const char* name, Vector3* out, int arg1, int arg2);

// Renders one frame through the game's renderer (not presented) and makes a TGA file of it at width x height (0
// keeps the screen's); false when nothing is rendered or the back buffer cannot be read.
bool RenderFramePictureTga(int width, int height, std::string* tga);

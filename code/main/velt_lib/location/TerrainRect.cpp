/*
 * Keeps the derived geometry of one grid square in step with its four shared vertices, and uses it
 * to cull, draw, pick and judge the square for path finding. The vertices are reached by index
 * through the location's grid, so the location and the corner indices have to be set first. After
 * a height change the order matters: UpdateCorners sets the levelled ground and water corners,
 * RebuildMesh builds the tile mesh on them, and the bounds are then taken from mesh, corners and
 * water. A tile mesh, where there is one, takes the place of the bare ground in ray tests, while
 * its tile's draw mode decides whether ground layers are drawn as well. The map view has its own
 * visibility, icon and frame.
 */
#include "location/TerrainRect.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/Geometry.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/GroundBatch.h"
#include "location/LocationWalkArea.h"
#include "location/LocationWater.h"
#include "location/ObjectBuckets.h"
#include "location/RectMesh.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "location/TerrainVertex.h"
#include "location/TileTables.h"
#include "objects/Object3D.h"

TerrainRect::TerrainRect() : QuadNode(kSquare) {
    for (float* uv : layerUvs) SetLayerRotation(uv, 0);
}

// The square owns its mesh through a raw pointer; this and SetTile are the places here that
// release it.
TerrainRect::~TerrainRect() {
    if (pMesh) {
        pMesh->Free();
        delete pMesh;
    }
}

// The vertex's real position, so the four may differ in height; groundCorners holds the same
// corners levelled to the lowest one.
const Vector3& TerrainRect::Corner(int i) const {
    return pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])]->position;
}

void TerrainRect::SetLocation(TerrainSite* location) {
    pLocation = location;
    walkNode.SetLocation(location);
}

// Levels the square to its lowest corner: with corner steps 2, 3, 5 and 2, minStep is 2, maxStep
// is 5 and all four ground corners are raised by two height steps from their base. A tile mesh
// stands on these levelled corners. The mesh and the bounds are not touched and have to be brought
// up to date afterwards.
void TerrainRect::UpdateCorners() {
    if (!pLocation) return;
    const TerrainVertex* v[4];
    for (int i = 0; i < 4; ++i) v[i] = pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])].get();
    minStep = maxStep = v[0]->heightSteps;
    for (const TerrainVertex* vertex : v) {
        minStep = std::min(minStep, vertex->heightSteps);
        maxStep = std::max(maxStep, vertex->heightSteps);
    }
    for (int i = 0; i < 4; ++i) {
        const Vector3& base = v[i]->basePosition;
        groundCorners[i] = {base.x, base.y + minStep * pLocation->Grid().HeightStep(), base.z};
    }
    // Has to come last, since the water corners are measured from the minStep and groundCorners
    // just written.
    UpdateWaterCorners();
}

void TerrainRect::UpdateWaterCorners() {
    if (!pLocation) return;
    // The lift is counted from the levelled ground, so minStep cancels out and the surface ends
    // 0.3 of a step above the water level. With a step of 0.5, minStep 2 and waterLevel 4 the lift
    // is 2.3 x 0.5 = 1.15, over ground raised by 1.0: 2.15, which is 4.3 steps.
    float raise = (waterLevel - minStep + 0.3f) * pLocation->Grid().HeightStep();
    for (int i = 0; i < 4; ++i) waterCorners[i] = groundCorners[i] + Vector3{0, raise, 0};
}

// Takes the whole box again from whatever the square shows: mesh, ground corners and water.
// UpdateHeightBounds gathers the same things for y alone, so a new source of extent has to be
// added to both.
void TerrainRect::UpdateBounds() {
    ResetBox(1e7f);
    if (pMesh) {
        GrowBox(pMesh->boxMin);
        GrowBox(pMesh->boxMax);
    }
    // A tile of draw mode 1 has the ground drawn along with its mesh, so the vertices count too;
    // with other modes the mesh's box stands for the ground.
    if (!pMesh || (pMesh->tile && pMesh->tile->drawMode == 1))
        for (int i = 0; i < 4; ++i) GrowBox(Corner(i));
    if (hasWater)
        for (const Vector3& w : waterCorners) GrowBox(w);
    centre = (boundsMin + boundsMax) * 0.5f;
    ShadowFromBox();
}

// The shorter form of UpdateBounds for a change of heights: x and z of the box and centre are
// kept, so a full UpdateBounds must have set them before.
void TerrainRect::UpdateHeightBounds() {
    float lo = 1e7f, hi = -1e7f;
    if (pMesh) {
        lo = pMesh->boxMin.y;
        hi = pMesh->boxMax.y;
    }
    if (!pMesh || (pMesh->tile && pMesh->tile->drawMode == 1)) {
        for (int i = 0; i < 4; ++i) {
            lo = std::min(lo, Corner(i).y);
            hi = std::max(hi, Corner(i).y);
        }
    }
    if (hasWater)
        for (const Vector3& w : waterCorners) {
            lo = std::min(lo, w.y);
            hi = std::max(hi, w.y);
        }
    boundsMin.y = lo;
    boundsMax.y = hi;
    centre.y = (lo + hi) * 0.5f;
    // Derived from the box, so it follows the new y range.
    ShadowFromBox();
}

void TerrainRect::Cull() {
    QuadNode::Cull();
    // The base class has just settled visibility. A square seen once is revealed on the map, and
    // culling it later does not hide it again.
    if (!revealIcon.shown && visibility != 0) SetRevealed(true);
}

void TerrainRect::SetCulled(int value) {
    QuadNode::SetCulled(value);
    if (!revealIcon.shown && visibility != 0) SetRevealed(true);
}

namespace {

bool FrameTextureLoaded(const MapFrame* frame) {
    const TextureEntry* texture = frame ? frame->Texture() : nullptr;
    return texture && texture->texture != 0;
}

}  // namespace

// With neither an icon nor a loaded frame texture there is nothing to draw on the map, so the
// square is marked invisible without a test; RenderSecondPass then returns at once. SetMapCulled
// applies the same rule when the answer is handed down instead of tested.
int TerrainRect::CullForMap() {
    if (!tileIcon.pTexture && !FrameTextureLoaded(pMapFrame.get())) return mapVisibility = 0;
    return QuadNode::CullForMap();
}

int TerrainRect::SetMapCulled(int value) {
    if (!tileIcon.pTexture && !FrameTextureLoaded(pMapFrame.get())) return mapVisibility = 0;
    return QuadNode::SetMapCulled(value);
}

void TerrainRect::RenderSecondPass() {
    if (!mapVisibility) return;
    if (pMapFrame) pMapFrame->Draw();
    tileIcon.Draw();
}

TextureEntry* MapFrame::Texture() const {
    if (!pLocation) return nullptr;
    return cornerTexture ? pLocation->MapCornerTexture() : pLocation->MapEdgeTexture();
}

void MapFrame::Draw() const {
    TextureEntry* texture = Texture();
    if (!texture || texture->texture == 0 || !shown || !renderDevice) return;
    renderDevice->SetTexture(0, texture->texture);
    DrawQuadPlain(corners[0], corners[1], corners[2], corners[3], pLocation->MapColor());
}

// Lays the frame piece for a square at the rim, sideX and sideZ (-1, 0 or 1) telling which side it
// is on. Both set makes a corner piece, one alone an edge piece. The angle turns the piece to its
// side: an edge at sideX 1 has 0, at sideZ 1 has 90, at sideX -1 has 180 and at sideZ -1 has -90.
void MapFrame::Build(const Vector3& centre, int sideX, int sideZ, const TerrainSite* location) {
    pLocation = location;
    cornerTexture = sideX != 0 && sideZ != 0;
    if (cornerTexture)
        angle = sideX == -1 && sideZ == -1 ? 180 : sideZ == -1 ? -90 : sideX == -1 ? 90 : 0;
    else
        angle = sideX == -1 ? 180 : sideZ == -1 ? -90 : sideZ == 1 ? 90 : 0;
    float s = location->Grid().RectSizeX();
    Vector3 c{centre.x, 0, centre.z};
    // From the middle of the side, corner 0 is found half a side away at a right angle; the loop
    // then walks round the quad, turning 90 degrees before each full side. All of it lies at
    // height 0.
    Vector3 e = PointOnCircleXZ(c, angle, s / 2);
    corners[0] = RotateAroundY(PointOnCircleXZ(e, angle, s / 2), -90, e);
    for (int i = 1; i < 4; ++i) corners[i] = PointOnCircleXZ(corners[i - 1], angle + 90 * i, s);
}

void TerrainRect::SetRevealed(bool flag) {
    uint8_t shown = flag ? 1 : 0;
    // The reveal icon's flag stands for all three, so a repeated call ends here.
    if (revealIcon.shown == shown) return;
    tileIcon.shown = shown;
    if (pMapFrame) pMapFrame->shown = shown;
    revealIcon.shown = shown;
}

// Tests the real, unlevelled corners as two triangles split along the diagonal from corner 0 to
// corner 2. The caller must fill nearest with the greatest distance it accepts; it shrinks with
// each closer hit, and a hit at an equal distance is refused. When false is returned, hit and
// nearest are unchanged.
bool TerrainRect::RayGround(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest) const {
    const Vector3 c[4] = {Corner(0), Corner(1), Corner(2), Corner(3)};
    const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    bool found = false;
    for (const auto& t : triangles) {
        Vector3 point;
        if (!IntersectSegmentTriangle(&point, &c[t[0]], &c[t[1]], &c[t[2]], &from, &to, 1e-6f)) continue;
        float distance = (point - from).Length();
        if (distance < *nearest) {
            *nearest = distance;
            if (hit) *hit = point;
            found = true;
        }
    }
    return found;
}

// Nearest is carried from square to square by the caller. The outputs are written after the
// surface test succeeds, so on a miss they keep what an earlier square gave.
bool TerrainRect::Pick(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, int* square, int* vertex,
                       int* cell, bool visibleOnly) {
    if (visibleOnly && visibility == 0) return false;
    Vector3 point;
    if (!RaySurface(from, to, &point, nearest)) return false;
    if (hit) *hit = point;
    if (square) *square = row * pLocation->Grid().NumRectsX() + column;
    if (vertex) {
        float best = 1e7f;
        for (int i = 0; i < 4; ++i) {
            float d = (Corner(i) - point).Length();
            if (d < best) {
                best = d;
                *vertex = corners[i];
            }
        }
    }
    if (cell) {
        float best = 1e7f;
        // Half-cells lie two to a square plus one closing column, and a square touches 3 x 3 of
        // them. In a grid 10 squares wide a row holds 21, so the square at column 3, row 2 looks
        // at columns 6 to 8 and rows 4 to 6, starting with index 4 x 21 + 6 = 90.
        int cellsAcross = 2 * pLocation->Grid().NumRectsX() + 1;
        for (int c = 2 * column; c <= 2 * column + 2; ++c) {
            for (int r = 2 * row; r <= 2 * row + 2; ++r) {
                int index = r * cellsAcross + c;
                float d = (pLocation->Grid().Cells()[static_cast<size_t>(index)]->centre - point).Length();
                if (d < best) {
                    best = d;
                    *cell = index;
                }
            }
        }
    }
    return true;
}

// The ground point is tried against the square's shadow first, which spares most rays the triangle
// tests. Nearest starts at 1e30 because any distance will do here.
bool TerrainRect::HitTestPoint(const Vector3& from, const Vector3& to, float groundX, float groundZ) {
    if (!ShadowContains(groundX, groundZ)) return false;
    float nearest = 1e30f;
    if (pMesh) return pMesh->IntersectRay(from, to, nullptr, &nearest);
    return RayGround(from, to, nullptr, &nearest);
}

// The box given is expected to enclose the segment: squares it does not meet are dropped before
// the costlier surface test. Boxes that merely touch still count as meeting.
bool TerrainRect::CollideSegment(const Vector3& from, const Vector3& to, const Vector3& boxMin, const Vector3& boxMax,
                                 Vector3* hit, float* nearest) const {
    if (boxMax.x < boundsMin.x || boxMin.x > boundsMax.x || boxMax.y < boundsMin.y || boxMin.y > boundsMax.y ||
        boxMax.z < boundsMin.z || boxMin.z > boundsMax.z)
        return false;
    return RaySurface(from, to, hit, nearest);
}

// With a mesh the ground below is not tested at all, even where the tile's draw mode shows it.
bool TerrainRect::RaySurface(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest) const {
    if (pMesh) {
        Vector3 point;
        if (!pMesh->IntersectRay(from, to, &point, nearest)) return false;
        if (hit) *hit = point;
        return true;
    }
    return RayGround(from, to, hit, nearest);
}

// Visits the 3 x 3 half-cells on the square's corners, edge middles and centre. Those on the rim
// are shared with the neighbours, so something there counts for both squares.
template <class Test>
bool TerrainRect::AnyHalfCell(Test test) const {
    for (int c = 2 * column; c <= 2 * column + 2; ++c)
        for (int r = 2 * row; r <= 2 * row + 2; ++r)
            if (const TerrainCell* cell = pLocation->Grid().CellAt(c, r); cell && test(*cell)) return true;
    return false;
}

bool TerrainRect::IsBlocked() const {
    if (pMesh || pCover) return true;
    float lo = Corner(0).y, hi = lo;
    for (int i = 1; i < 4; ++i) {
        lo = std::min(lo, Corner(i).y);
        hi = std::max(hi, Corner(i).y);
    }
    if (hi - lo > 0.9f * pLocation->Grid().RectSizeX()) return true;
    return AnyHalfCell([](const TerrainCell& cell) { return cell.OverBlocksPath(); });
}

// Mesh, cover and slope concern the ground and are left out for the upper path.
bool TerrainRect::IsUpperBlocked() const {
    return AnyHalfCell([](const TerrainCell& cell) { return cell.OverBlocksUpperPath(); });
}

// Starts with every bit set and lets each object with path control clear bits: masks 6 and 3 leave
// 2. With no such object the zone stays -1.
int32_t TerrainRect::ComputeZone() const {
    int32_t zone = -1;
    for (SceneObject* object : pathObjects) {
        int32_t mask = 0;
        if (auto* placed = dynamic_cast<RayTestable*>(object); placed && placed->PathControl(&mask)) zone &= mask;
    }
    return zone;
}

void TerrainRect::UpdateWalkZone() {
    if (!walkNode.pTriangle1) return;
    const int32_t zone = ComputeZone();
    // The walk leaf holds the square's two triangles of the walk area.
    for (const void* triangle : {walkNode.pTriangle1, walkNode.pTriangle2})
        if (triangle) static_cast<AreaTriangle*>(const_cast<void*>(triangle))->zone = zone;
}

// A cover with a type of its own (0 or more) wins over the painted ground; otherwise the key most
// corners agree on decides.
int TerrainRect::GetGroundType() const {
    if (pCover && pCover->GroundType() >= 0) return pCover->GroundType();
    return pLocation ? pLocation->Tiles().GroundTypeOfKey(GroundKey()) : 0;
}

void TerrainRect::LinkWalkTriangles() {
    const auto* first = static_cast<const AreaTriangle*>(walkNode.pTriangle1);
    const auto* second = static_cast<const AreaTriangle*>(walkNode.pTriangle2);
    if (!first || !second || !pLocation) return;
    // The triangles may come from a stored walk area: their indices are checked against its vertices.
    const GrowArray<Vector3>& points = pLocation->WalkArea().area.vertices;
    // The four indices read below are all checked before the first corner is written, so a bad one
    // leaves the old corners whole. The second triangle gives just its first corner; its other two
    // are taken to be A and C, shared with the first.
    for (int32_t index : {first->v[0], first->v[1], first->v[2], second->v[0]})
        if (index < 0 || index >= points.Count()) return;
    walkNode.cornerA = points[first->v[2]];
    walkNode.cornerB = points[first->v[1]];
    walkNode.cornerC = points[first->v[0]];
    walkNode.cornerD = points[second->v[0]];
}

// Reads groundCorners and the vertex normals as they stand, so both must be current.
void TerrainRect::RebuildMesh() {
    if (!pMesh || !pLocation) return;
    Vector3 normals[4];
    for (int i = 0; i < 4; ++i) normals[i] = pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])]->normal;
    pMesh->Build(groundCorners, normals);
}

// Replaces the square's mesh, rotation being in quarter turns. A null tile, or one without a mesh
// name, leaves bare ground and clears the map icon.
void TerrainRect::SetTile(const ModelTile* tile, int rotation, bool updateNeighbours) {
    if (!pLocation) return;
    if (pMesh) {
        pMesh->Free();
        delete pMesh;
        pMesh = nullptr;
    }
    if (!tile || tile->meshName.empty()) {
        tileIcon.SetTexture(nullptr);
    } else {
        pMesh = new TerrainRectMesh();
        pMesh->location = pLocation;
        Vector3 normals[4];
        for (int i = 0; i < 4; ++i) normals[i] = pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])]->normal;
        pMesh->Init(tile, rotation, groundCorners, normals);
        if (!tile->mapTexture.empty() && tileIcon.SetTexture(tile->mapTexture.c_str()))
            tileIcon.Place((groundCorners[0] + groundCorners[2]) * 0.5f, -90.0f * rotation - 90.0f, 1.0f, pLocation);
        else if (tile->mapTexture.empty())
            tileIcon.SetTexture(nullptr);
    }
    // The mesh is part of the square's extent, so the old bounds no longer hold.
    FlagHeightDirty();
    FlagBoundsDirty();
    // CornerKey prefers a vertex's tile key, and these four vertices are shared with the
    // surrounding squares, so their ground keys can change as well. That is why the keys are
    // refreshed first and the 3 x 3 squares textured after.
    for (int i = 0; i < 4; ++i) pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])]->UpdateTileGroundKey();
    if (updateNeighbours)
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = column - 1; c <= column + 1; ++c)
                if (pLocation->Grid().RectAt(c, r))
                    pLocation->TextureRect(r * pLocation->Grid().NumRectsX() + c, 0, false);
}

// Pass 0 draws the mesh and ground layers, pass 1 the object marker and the water. With a batch
// the quads are collected by layer; without one, or for a square that cannot join it, they are
// drawn at once, so texture and blending are set here.
void TerrainRect::Render(const TerrainPass& drawing) {
    if (visibility == 0 || !pLocation) return;
    RenderDevice* device = renderDevice;
    if (!device) return;
    LightManager* lights = drawing.lights;
    const int pass = drawing.pass;
    if (pass == 0) {
        // A square with a tile mesh draws on its own: its material's states stay for its layers.
        GroundBatch* batch = drawing.batch;
        if (batch && pMesh) {
            // What has been collected so far is drawn before the mesh changes the device's states.
            batch->Flush();
            batch = nullptr;
        }
        if (batch)
            batch->BeginSquare();
        else
            SetBlendingString("1 0");
        bool tinted = false;
        if (lights) {
            // The lights are gathered for the sphere around the box, its radius half the diagonal.
            // They are cleared again at the end of the pass, so the next square does not inherit
            // them.
            Vector3 middle = (boundsMin + boundsMax) * 0.5f;
            tinted = lights->CollectSoftwareLights(middle, (boundsMax - boundsMin).Length() * 0.5f, 3) > 0;
        }
        // Bare ground counts as mode 1. Mode 1 lays the ground layers as a quad, mode 2 draws the
        // mesh a second time with the first layer, and any other mode leaves the mesh alone.
        int drawMode = 1;
        if (pMesh) {
            pMesh->Draw(TerrainRectMesh::kAllMeshes, nullptr, lights);
            drawMode = pMesh->tile ? pMesh->tile->drawMode : 0;
        }
        if (drawMode == 2 && layers[0] && pMesh) {
            pMesh->Draw(TerrainRectMesh::kAllMeshes, layers[0], lights);
        } else if (drawMode == 1 && layers[0]) {
            Vector3 quad[4];
            uint32_t colours[4];
            for (int i = 0; i < 4; ++i) {
                // Under a mesh the ground is the levelled square the mesh was built on; bare
                // ground follows the vertices.
                quad[i] = pMesh ? groundCorners[i] : Corner(i);
                colours[i] = pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])]->color;
                if (tinted) colours[i] = lights->TintColor(quad[i], colours[i]);
            }
            // Stops at the first empty layer, so layers must be filled without gaps.
            for (int layer = 0; layer < 4 && layers[layer]; ++layer) {
                if (batch) {
                    batch->AddQuad(layer, layers[layer]->texture, quad, colours, layerUvs[layer]);
                    continue;
                }
                // Layer 0 is laid opaque; from layer 1 on the texture's alpha blends over it, and
                // the state holds for the layers after.
                if (layer == 1) SetBlendingString("sa 1-sa");
                device->SetTexture(0, layers[layer]->texture);
                DrawQuadColorsUvFlipped(quad[0], quad[1], quad[2], quad[3], colours, layerUvs[layer]);
            }
        }
        if (lights) lights->ClearSoftwareLights();
        return;
    }
    if (pass != 1) return;
    if ((drawing.showRectObjects & 2) && !gameObjects.empty()) {
        device->SetTexture(0, 0);
        // Lifted by 0.1 so that the marker does not lie in the same plane as the ground.
        const Vector3 up{0, 0.1f, 0};
        DrawQuadPlainFlipped(Corner(0) + up, Corner(1) + up, Corner(2) + up, Corner(3) + up, 0x55FF5555);
    }
    if (!hasWater) return;
    // A square with water needs the pass to carry the location's water.
    const LocationWater& water = *drawing.water;
    uint32_t colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])]->heightSteps < waterLevel
                         ? water.waterColorLow
                         : water.waterColorHigh;
    // Texture coordinates come from the world position, so neighbouring squares agree along their
    // common edge and the pattern runs on. A corner at x 50, z 25 gets 0.5 and 0.5.
    const float x0 = waterCorners[0].x * 0.01f, z0 = waterCorners[0].z * 0.02f;
    const float x2 = waterCorners[2].x * 0.01f, z2 = waterCorners[2].z * 0.02f;
    const float uv[8] = {x0, z0, x2, z0, x2, z2, x0, z2};
    // A level square joins the others of its height; any other is drawn on its own after them.
    GroundBatch* batch = drawing.batch;
    if (batch) {
        const float y = waterCorners[0].y;
        if (waterCorners[1].y == y && waterCorners[2].y == y && waterCorners[3].y == y) {
            batch->InPlane(y);
            batch->BeginSquare();
        } else {
            batch->Flush();
            batch = nullptr;
        }
    }
    if (batch)
        batch->AddQuad(0, 0, waterCorners, colours, uv);
    else {
        device->SetTexture(0, 0);
        DrawQuadColorsUvFlipped(waterCorners[0], waterCorners[1], waterCorners[2], waterCorners[3], colours, uv);
    }
    if (fxDetailFlags & 1) {
        // The top byte, the alpha, is replaced with 0x44, about 27 percent: 0x00336699 becomes
        // 0x44336699.
        const uint32_t overlay = (water.waterOverlayColor & 0x00FFFFFF) | 0x44000000u;
        const uint32_t overlayColours[4] = {overlay, overlay, overlay, overlay};
        const int frame = water.waterTextureIndex;
        // A frame outside the loaded textures or the array gives handle 0, and the overlay is
        // still drawn, with no texture.
        TextureEntry* texture = frame >= 0 && frame < water.numWaterTextures && frame < LocationWater::kMaxWaterTextures
                                    ? water.waterTextures[frame]
                                    : nullptr;
        const uint32_t handle = texture ? texture->texture : 0;
        if (batch) {
            batch->AddQuad(1, handle, waterCorners, overlayColours, uv);
            return;
        }
        device->SetTexture(0, handle);
        DrawQuadColorsUvFlipped(waterCorners[0], waterCorners[1], waterCorners[2], waterCorners[3], overlayColours, uv);
    }
}

bool TerrainRect::AddGameObject(GameObject* object) { return InsertById(gameObjects, object); }
bool TerrainRect::RemoveGameObject(GameObject* object) { return RemoveById(gameObjects, object); }
// The path objects feed ComputeZone, but filing or removing one does not refresh the walk
// triangles; UpdateWalkZone does that.
bool TerrainRect::AddPathObject(SceneObject* object) { return InsertById(pathObjects, object); }
bool TerrainRect::RemovePathObject(SceneObject* object) { return RemoveById(pathObjects, object); }

// Writes eight floats, u and v for each corner. The coordinates stay 1/32 inside the texture, away
// from its border.
void TerrainRect::SetLayerRotation(float* coordinates, int rotation) {
    const float a = 1.0f / 32, b = 31.0f / 32;
    // Corner 0's place for each rotation; the others follow it round the square.
    const float ring[4][2] = {{a, a}, {b, a}, {b, b}, {a, b}};
    // A rotation outside 0 to 3 counts as 0. With rotation 1 corner 0 starts at (31/32, 1/32) and
    // corner 3 wraps round to (1/32, 1/32).
    int first = rotation >= 1 && rotation <= 3 ? rotation : 0;
    for (int corner = 0; corner < 4; ++corner) {
        coordinates[2 * corner] = ring[(first + corner) % 4][0];
        coordinates[2 * corner + 1] = ring[(first + corner) % 4][1];
    }
}

int TerrainRect::CornerKey(int i) const {
    const TerrainVertex& v = *pLocation->Grid().Vertices()[static_cast<size_t>(corners[i])];
    // A tile key of 0 means that no tile sets the ground here, and the vertex's own key is used.
    return v.tileGroundKey ? v.tileGroundKey : v.groundKey;
}

// Each corner votes with its key and the most frequent wins, a tie going to the lower key, so the
// result does not depend on corner order. Keys 5, 3, 3, 5 give two votes each and the answer 3;
// four different keys give the lowest.
int TerrainRect::GroundKey() const {
    int keys[4];
    for (int i = 0; i < 4; ++i) keys[i] = CornerKey(i);
    int best = keys[0], bestVotes = 0;
    for (int key : keys) {
        int votes = static_cast<int>(std::count(std::begin(keys), std::end(keys), key));
        if (votes > bestVotes || (votes == bestVotes && key < best)) {
            best = key;
            bestVotes = votes;
        }
    }
    return best;
}

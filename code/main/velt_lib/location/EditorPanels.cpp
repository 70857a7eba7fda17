/*
 * Prints the editor's picks as text over the frame, reading the location's parts through a view of
 * const references. DrawEditorPanels checks the font and the device once for everything below it,
 * then goes through the panels, each with its own condition for showing. The vertex panel leads
 * from the picked vertex to the picked square, and from there to the square's texture and walk
 * triangle, checking each index against its list before use.
 */
#include "location/EditorPanels.h"

#include <string>

#include "foundation/InputFrame.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/TextureCache.h"
#include "location/EditorState.h"
#include "location/FrameLists.h"
#include "location/LocationLook.h"
#include "location/LocationWalkArea.h"
#include "location/MousePick.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjects.h"
#include "location/TerrainGrid.h"
#include "objects/GameObject.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kIdColour = 0xBBFFFFFF;

// A texture's file name without its folders and extension.
std::string FileTitle(const char* path) {
    // Folders go first, so a dot in a folder's name cannot be taken for the extension:
    // ground/v1.2/grass.01.tga gives grass.01. The path must not be null.
    const char* start = path;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') start = c + 1;
    std::string title = start;
    if (const size_t dot = title.rfind('.'); dot != std::string::npos) title.erase(dot);
    return title;
}

// The picked vertex: its index, column and row, world x and z, then the picked square's texture, upper level
// and walk triangle under the mouse, and the size of the render list. A line left out takes no place.
void DrawVertexPanel(const EditorPanelsView& view, float width, float height) {
    const TerrainGrid& grid = view.grid;
    const EditorState& editor = view.editor;
    const int vertex = editor.pickedVertex;
    // Without a picked vertex (-1), or with an index the grid does not have, the whole panel is
    // left out.
    if (vertex < 0 || static_cast<size_t>(vertex) >= grid.Vertices().size()) return;
    Font* font = cFontSmall ? cFontSmall : cFont;
    int line = 0;
    auto print = [&](const char* format, auto... values) {
        ++line;
        DrawTextf(font, {width - 200, height - 20.0f * static_cast<float>(line), 0}, 1.0f, 1.0f, -3, kWhite, format,
                  values...);
    };
    // A row has one vertex more than it has squares: with 10 squares across it is 11 long, so
    // vertex 25 is column 3 of row 2.
    const int rowLength = grid.NumRectsX() + 1;
    const TerrainVertex& v = *grid.Vertices()[static_cast<size_t>(vertex)];
    print("VERTEX  %d", vertex);
    print("x: %d,  y: %d", vertex % rowLength, vertex / rowLength);
    print("x: %.1f,  z: %.1f", static_cast<double>(v.position.x), static_cast<double>(v.position.z));
    const int square = editor.pickedSquare;
    print("RECT  %d", square);
    if (square >= 0 && static_cast<size_t>(square) < grid.Rects().size()) {
        const TerrainRect& rect = *grid.Rects()[static_cast<size_t>(square)];
        if (rect.Layers()[0] && rect.Layers()[0]->name) print("TXR:  (%s)", FileTitle(rect.Layers()[0]->name).c_str());
        print("bridge: %d", rect.CoverKind());
        if (view.pick.triangle) {
            const GrowArray<AreaTriangle>& triangles = view.walkArea.area.triangles;
            // The index is checked before the triangle is addressed; 1 is printed for whatever
            // picked triangle is not the square's first.
            const bool first = rect.WalkTriangleIndex1() >= 0 && rect.WalkTriangleIndex1() < triangles.Count() &&
                               view.pick.triangle == &triangles[rect.WalkTriangleIndex1()];
            print("tri: %d", first ? 0 : 1);
        }
    }
    print("REND. OBJ:  %d", static_cast<int>(view.lists.renderList.size()));
}

}  // namespace

void DrawEditorPanels(const EditorPanelsView& view) {
    if (!cFont || !renderDevice) return;
    const float width = static_cast<float>(renderDevice->width), height = static_cast<float>(renderDevice->height);
    if (view.editor.debugDrawFlags) DrawVertexPanel(view, width, height);

    // A negative value hides the number. The mouse's y is turned over for the overlay: at a height
    // of 600, a mouse y of 100 gives 498.
    if (const int brush = view.look.brushValue; brush >= 0)
        DrawTextf(cFont, {static_cast<float>(view.input.X()) + 8, height - static_cast<float>(view.input.Y()) - 2, 0},
                  0.65f, 0.65f, 0, kWhite, "%d", brush);

    // The picked objects, else the held ones; a placed object and a game object share the two lines.
    const EditorState& editor = view.editor;
    // Places are laid out for 800 x 600 and scaled: at 1600 x 1200 the upper line stands at (40,
    // 1120), the lower at (40, 1080).
    const float sx = width / 800, sy = height / 600;
    const Vector3 upper{20 * sx, height - 40 * sy, 0}, lower{20 * sx, height - 60 * sy, 0};
    // A pick wins over the held object. The cast below gives null when the current object is not a
    // placed one, and then no ids are drawn.
    const PlacedObject* placed = editor.pickedObject;
    // The held object is the current one.
    if (!placed && view.placed.heldObject) placed = dynamic_cast<const PlacedObject*>(view.currentObject);
    if (placed) {
        DrawTextf(cFont, upper, 0.58f, 0.58f, 0, kIdColour, "Object id: %d", placed->locationId.Value());
        DrawTextf(cFont, lower, 0.58f, 0.58f, 0, kIdColour, "Obj. load id: %d", placed->loadId);
    }
    if (const GameObject* game = editor.pickedGameObject ? editor.pickedGameObject : editor.heldGameObject) {
        DrawTextf(cFont, upper, 0.58f, 0.58f, 0, kIdColour, "Object file: %s",
                  game->ClassFile() ? game->ClassFile() : "");
        DrawTextf(cFont, lower, 0.58f, 0.58f, 0, kIdColour, "Object id: %d", game->id.Value());
    }
}

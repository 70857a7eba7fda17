// The location editor's frame: the picks, the three modes (a held placed object, a held game object,
// nothing held), then the keys every mode shares, the terrain tools under Shift and the final switches.

#include "location_objects/EditorInput.h"
#include "collision/EditorView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevModel.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/EditorGroups.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/terrain_effects/TerrainEffect.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "platform/files/FilePicker.h"

namespace {

constexpr int kLeft = 1, kRight = 2, kMiddle = 4;
constexpr float kModelScale = 12.0f;
constexpr float kHoverDepth = -100000.0f;
constexpr float kHoverDistance = 1e9f;

platform::FilePicker* filePicker = nullptr;

// The keys by their names, looked up once.
struct Keys {
    int a[26] = {};
    int digit[10] = {};  // "1".."9" then "0": the digit values 0..9
    int lbracket, semicolon, backapostrophe, nmiddle, home, end, pageUp, pageDown, up, down, left, right, f9;
    Keys() {
        for (int i = 0; i < 26; ++i) {
            const char name[2] = {static_cast<char>('a' + i), 0};
            a[i] = Keyboard::KeyCode(name);
        }
        for (int i = 0; i < 10; ++i) {
            const char name[2] = {static_cast<char>(i == 9 ? '0' : '1' + i), 0};
            digit[i] = Keyboard::KeyCode(name);
        }
        lbracket = Keyboard::KeyCode("lbracket");
        semicolon = Keyboard::KeyCode("semicolon");
        backapostrophe = Keyboard::KeyCode("backapostrophe");
        nmiddle = Keyboard::KeyCode("nmiddle");
        home = Keyboard::KeyCode("home");
        end = Keyboard::KeyCode("end");
        pageUp = Keyboard::KeyCode("pageup");
        pageDown = Keyboard::KeyCode("pagedn");
        up = Keyboard::KeyCode("up");
        down = Keyboard::KeyCode("down");
        left = Keyboard::KeyCode("left");
        right = Keyboard::KeyCode("right");
        f9 = Keyboard::KeyCode("f9");
    }
    int Letter(char c) const { return a[c - 'a']; }
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

struct Mods {
    bool shift, ctrl, alt, caps, scroll;
};

// Frees placement anywhere (dev objects placed freely, models that say so, moving effects).
bool PlacesFreely(const LocationObject* object) { return object && object->PlacedFreely(); }

// The editor's copy of a placed object, added to the location: an extended model's fresh variant, else the
// object's own copy (a dev model's copy is in the location already, with its dev object). Null when the
// object cannot be copied.
LocationObject* CopyOf(Location& location, LocationObject* object) {
    auto* extended = dynamic_cast<ExtendedModel*>(object);
    LocationObject* copy = extended ? extended->NewVariantCopy() : object->Duplicate();
    if (!copy) return nullptr;
    if (copy->IsDevModel()) {
        if (!copy->locationId.Value()) AddPlacedObject(&location, copy);
        return copy;
    }
    // A terrain effect's copy stands where its source stands (a wave generator's ring goes with it).
    if (dynamic_cast<TerrainEffect*>(object)) copy->SetPosition(object->GetPosition());
    AddPlacedObject(&location, copy);
    copy->Refresh(1);
    return copy;
}

// A new bridge of the bridge's definition, turned as it is, standing where it stands: on its half-cell when it
// has one, else at its deck's position. It is not registered in the grid; null when none can be made.
Bridge* CopyBridge(Location& location, Bridge* source) {
    if (!source || !source->definition) return nullptr;
    auto* copy = static_cast<Bridge*>(location.Bridges().CreateBridge(source->definition));
    if (!copy) return nullptr;
    copy->SetRotation(source->rotation);
    const Vector3 deck = source->DeckPosition();
    BridgePick pick{0, 0, deck, &location};
    if (const TerrainCell* cell = location.Bridges().FindBridgeCell(source)) {
        pick.column = cell->column;
        pick.row = cell->row;
        pick.point = cell->centre;
    }
    copy->Place(pick, deck.y);
    return copy;
}

// A game object's copy at its place, animated and told where it is; it becomes current.
void CopyGameObject(Location& location, GameObject* object) {
    auto* copy = dynamic_cast<Object3D*>(object->Clone());
    if (!copy) return;
    copy->PlayStandardAnim(0, -1.0f, 1.0f);
    copy->OnEnterLocation(location.GetName());
    location.SetCurrentObject(copy);
}

class EditorFrame {
public:
    EditorFrame(Location& location, const InputFrame& input) : loc(location), ed(location.Editor()), in(input) {}
    void Run();

private:
    bool Clicked(int button) const { return in.Clicked(button); }
    bool Down(char c) const { return in.KeyDown(K().Letter(c)); }
    bool Struck(char c) const { return in.KeyStruck(K().Letter(c)); }
    // The first digit struck (0..9), -1 none; the same for one held.
    int StruckDigit() const {
        for (int i = 0; i < 10; ++i)
            if (in.KeyStruck(K().digit[i])) return i;
        return -1;
    }
    int HeldDigit() const {
        for (int i = 0; i < 10; ++i)
            if (in.KeyDown(K().digit[i])) return i;
        return -1;
    }
    void Autosave(float dt);
    void ChooseModel();
    void PickTerrain();
    void HeldPlacedObject(LocationObject* held, float dt);
    void HeldDevModel(LocationObject* held, float dt);
    void HeldOther(LocationObject* held, float dt);
    void PlaceHeld(LocationObject* held);
    bool CanPlaceHeld(LocationObject* held, bool upper, bool keepHeight);
    void HeldGameObject(Object3D* held, float dt);
    void NothingHeld();
    void HoverGameObject(GameObject* object);
    void HoverPlacedObject(LocationObject* object);
    void CommonKeys(float dt);
    void TerrainTools(float dt);
    void SquareTools();
    void BrushKeys();

    Location& loc;
    EditorState& ed;
    const InputFrame& in;  // the pass's input
    Mods m{};
    LocationObject* heldObject = nullptr;
    GameObject* heldGame = nullptr;
    Vector3 cursorMove;
};

void EditorFrame::Run() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    m = {in.KeyDown(kKeyShift), in.KeyDown(kKeyCtrl), in.KeyDown(kKeyAlt), in.Keys().CapsLock(),
         in.Keys().ScrollLock()};
    Autosave(dt);
    // While a walking path is edited, its editing is the whole frame.
    if (loc.Editor().EditedPath()) {
        loc.EditPathFrame(in);
        return;
    }

    SceneObject* current = const_cast<SceneObject*>(loc.CurrentObject());
    if (current && (current->familyFlags & kFamilyLocationObject))
        heldObject = static_cast<LocationObject*>(current);
    else if (current && (current->familyFlags & kFamilyGameObject))
        heldGame = static_cast<GameObject*>(current);
    // A bridge part is held only with its bridge (however it became current): a part let go of alone would
    // leave its bridge holding a deleted part.
    if (auto* part = dynamic_cast<BridgeModel*>(heldObject);
        part && part->pBridge && loc.Bridges().heldBridge != part->pBridge) {
        loc.Bridges().heldBridge = part->pBridge;
        loc.Bridges().RemoveBridgeFromGrid(part->pBridge);
    }
    loc.Placed().heldObject = heldObject;
    ed.heldGameObject = heldGame;

    if (in.KeyStruck(K().Letter('n'))) ChooseModel();
    if (in.KeyStruck(K().f9)) {
        if (m.shift) loc.Picks().ReplaceExtendedModels();
        loc.WalkArea().Build(!m.ctrl);
        if (locationLoadHooks.requestTimerReset) locationLoadHooks.requestTimerReset();
    }
    // The chooser may have dropped what was held.
    heldObject = loc.Placed().heldObject;
    if (heldGame && loc.CurrentObject() != heldGame) heldGame = nullptr;
    ed.heldGameObject = heldGame;

    PickTerrain();
    if (ed.pickedVertex >= 0 && !m.ctrl)
        loc.Brushes().flattenHeight = loc.Grid().Vertices()[static_cast<size_t>(ed.pickedVertex)]->basePosition.y;
    loc.Brushes().pickedVertex = ed.pickedVertex;
    if (heldGame && ed.mouseSquare >= 0)
        heldGame->Place(loc.Pick().groundPoint.x, loc.Pick().groundPoint.y, loc.Pick().groundPoint.z);

    ed.lastCursorPoint = ed.editCursorPoint;
    ed.editCursorPoint = loc.Pick().planePoint;
    cursorMove = ed.editCursorPoint - ed.lastCursorPoint;
    ed.heldPlaceable = 0;

    if (heldObject)
        HeldPlacedObject(heldObject, dt);
    else if (heldGame)
        HeldGameObject(dynamic_cast<Object3D*>(heldGame), dt);
    else
        NothingHeld();
    // A discard in the mode deleted what was held: the common keys must not reach it.
    if (heldGame && loc.CurrentObject() != heldGame) heldGame = nullptr;
    if (heldObject && loc.CurrentObject() != heldObject && loc.Placed().heldObject != heldObject) heldObject = nullptr;
    ed.heldGameObject = heldGame;
    CommonKeys(dt);
    loc.Placed().heldPlaceable = ed.heldPlaceable;
}

// The location saved with its map picture every autosaveSetting seconds of frame time; a setting of 0 or
// below never saves. A failed save keeps the last good one and the editing goes on.
void EditorFrame::Autosave(float dt) {
    if (!ed.autosaveStarted) {
        ed.autosaveStarted = true;
        ed.autosaveTimer = static_cast<float>(autosaveSetting);
    }
    if (ed.autosaveTimer <= 0) return;
    ed.autosaveTimer -= dt;
    if (ed.autosaveTimer > 0) return;
    ed.autosaveTimer = static_cast<float>(autosaveSetting);
    const std::string path = AutosavePath(loc.GetName());
    if (!loc.SaveWithImage(path.c_str(), false, 267, 200) && console)
        console->Printf("Autosave failed: %s", path.c_str());
}

void EditorFrame::ChooseModel() {
    if (!filePicker) return;
    platform::FilePickRequest request;
    request.title = "Open";
    request.filterName = "MDL Files";
    request.pattern = "*.mdl";
    std::string chosen;
    if (!filePicker->Pick(request, &chosen)) return;
    const std::string path = DataRelativeModelPath(chosen);
    if (path.empty()) {
        if (console) console->Printf("Not a model of the data folder: %s", chosen.c_str());
        return;
    }
    DiscardHeldObject(loc);
    auto* model = new LocationModel;
    model->SetLocation(&loc);
    // A model that fails to load reports it and is still added.
    model->part.SetModelByName(path.c_str());
    model->SetScale({kModelScale, kModelScale, kModelScale});
    model->SetPosition(ed.editCursorPoint);
    AddPlacedObject(&loc, model);
    model->Refresh(0);
    loc.SetCurrentObject(model);
}

// With nothing held Shift (without Alt) picks, with something held Shift freezes the pick so it can be
// moved with Alt without jumping; the vertex pick only while Shift is down.
void EditorFrame::PickTerrain() {
    const bool held = heldObject || heldGame;
    const bool picks = held ? !m.shift : (m.shift && !m.alt);
    const bool frozen = held ? m.shift : (m.shift && m.alt);
    if (picks && ed.mouseSquare >= 0) {
        ed.pickedCell = ed.curPickCell = ed.mouseCell;
        ed.pickedSquare = ed.curPickSquare = ed.mouseSquare;
        ed.curPickVertex = ed.mouseVertex;
        if (m.shift) ed.pickedVertex = ed.mouseVertex;
    } else if (frozen) {
        // The kept picks may name a grid that was since made smaller.
        const TerrainGrid& grid = loc.Grid();
        auto within = [](int32_t index, size_t count) {
            return index >= 0 && static_cast<size_t>(index) < count ? index : -1;
        };
        ed.pickedVertex = within(ed.curPickVertex, grid.Vertices().size());
        ed.pickedCell = within(ed.curPickCell, grid.Cells().size());
        ed.pickedSquare = within(ed.curPickSquare, grid.Rects().size());
    }
}

void EditorFrame::HeldPlacedObject(LocationObject* held, float dt) {
    int step = 0;
    if (in.KeyDown(K().Letter('k')) || in.KeyDown(K().Letter('j'))) {
        const int key = K().Letter(in.KeyDown(K().Letter('k')) ? 'k' : 'j');
        step = 1;
        if (in.KeyStruck(key)) step |= 2;
        if (m.ctrl) step |= 4;
        if (m.alt) step |= 8;
        if (key == K().Letter('j')) step = -step;
        EditorGroups(loc).RotateHeld(step);
    }
    if (!held->IsDevModel()) {
        int code = 0;
        if (in.KeyDown(K().lbracket)) code = 1;
        if (in.KeyDown(K().semicolon)) code = 2;
        if (code) {
            int axes = (Down('f') ? 4 : 0) | (Down('g') ? 16 : 0) | (Down('h') ? 8 : 0);
            if (auto* model = dynamic_cast<LocationModel*>(held))
                model->EditScale(code | (axes ? axes : 28));
            else if (auto* effect = dynamic_cast<TerrainEffect*>(held))
                effect->EditScale(code | (axes ? axes : 28));
        }
    }
    if (held->IsDevModel())
        HeldDevModel(held, dt);
    else
        HeldOther(held, dt);
    // A discard or a placement may have let go of it.
    if (loc.Placed().heldObject == held && loc.CurrentObject() == held) {
        held->UpdateCells();
        held->RegisterInLocation();
    }
    if (loc.CurrentObject() == held && (in.KeyStruck(kKeyBackspace) || Clicked(kRight))) DiscardHeldObject(loc);
}

void EditorFrame::HeldDevModel(LocationObject* held, float dt) {
    const bool free = PlacesFreely(held);
    if (!m.shift) {
        if (free) {
            held->PlaceAt(ed.editCursorPoint);
        } else {
            // Dev models count as placeable wherever they are; the test only moves them onto the cell.
            CanPlaceHeld(held, true, m.caps);
        }
    }
    ed.heldPlaceable = 1;
    if (m.ctrl && in.KeyDown(K().home)) held->MoveY(50 * dt);
    if (m.ctrl && in.KeyDown(K().end)) held->MoveY(-50 * dt);
    if (m.shift && m.alt) held->SetPosition(held->GetPosition() + cursorMove);
    if ((in.KeyStruck(kKeyEnter) || in.MouseStruck(kLeft)) && !m.ctrl) {
        if (!free && (ed.pickedCell < 0 || !loc.Picks().PlaceObjectInCells(held, ed.pickedCell, true, nullptr))) return;
        if (LocationObject* copy = CopyOf(loc, held)) loc.SetCurrentObject(copy);
    }
}

void EditorFrame::HeldOther(LocationObject* held, float dt) {
    BridgeView* bridge = loc.Bridges().heldBridge;
    const bool free = PlacesFreely(held);
    if (free) {
        if (m.alt && ed.pickedCell >= 0) {
            Vector3 centre = loc.Grid().Cells()[static_cast<size_t>(ed.pickedCell)]->centre;
            centre.y = 0;
            held->PlaceAt(centre);
        } else {
            held->PlaceAt(ed.editCursorPoint);
        }
        ed.heldPlaceable = 1;
    } else {
        ed.heldPlaceable = CanPlaceHeld(held, m.alt, m.caps) ? 1 : 0;
    }
    if (m.shift && m.alt) {
        held->MoveX(cursorMove.x);
        held->MoveZ(cursorMove.z);
    }
    const bool axisKey = in.KeyDown(K().up) || in.KeyDown(K().down) || in.KeyDown(K().left) || in.KeyDown(K().right) ||
                         in.KeyDown(K().home) || in.KeyDown(K().end);
    if (m.ctrl && m.alt) {
        if (axisKey) held->ResetMove();
        if (in.KeyDown(K().pageUp) || in.KeyDown(K().pageDown)) held->SetAngleUp(0);
    } else if (m.ctrl) {
        // The arrows move along the view: v runs from the ground under the pixel 5 above the screen centre
        // to the one 5 below it.
        if (renderDevice) {
            const int cx = static_cast<int>(renderDevice->width) / 2, cy = static_cast<int>(renderDevice->height) / 2;
            Vector3 below, above;
            PickPlanePoint(&below, cx, cy + 5, 0);
            PickPlanePoint(&above, cx, cy - 5, 0);
            const Vector3 v = below - above;
            const float d = 30 * dt;
            const float up = in.KeyDown(K().up) ? 1.f : 0.f, down = in.KeyDown(K().down) ? 1.f : 0.f;
            const float left = in.KeyDown(K().left) ? 1.f : 0.f, right = in.KeyDown(K().right) ? 1.f : 0.f;
            float dz, dx;
            if (std::fabs(v.x) >= std::fabs(v.z) && v.x > 0) {
                dz = left - right, dx = down - up;
            } else if (std::fabs(v.x) >= std::fabs(v.z)) {
                dz = right - left, dx = up - down;
            } else if (v.z > 0) {
                dz = down - up, dx = right - left;
            } else {
                dz = up - down, dx = left - right;
            }
            if (dz != 0) held->MoveZ(dz * d);
            if (dx != 0) held->MoveX(dx * d);
        }
        if (in.KeyDown(K().home)) held->MoveY(30 * dt);
        if (in.KeyDown(K().end)) held->MoveY(-30 * dt);
        if (in.KeyDown(K().pageUp)) held->SetAngleUp(held->angUp + 30 * dt);
        if (in.KeyDown(K().pageDown)) held->SetAngleUp(held->angUp - 30 * dt);
    }
    if (m.shift && Clicked(kMiddle)) {
        held->ResetMove();
        held->SetAngleUp(0);
    }
    if (!ed.heldPlaceable || m.ctrl) return;
    // Objects placed through half-cells paint while the button is held; the rest place on a click.
    const bool painting = !free && !m.alt && !bridge;
    if (in.KeyStruck(kKeyEnter) || (painting ? in.MouseDown(kLeft) : Clicked(kLeft))) PlaceHeld(held);
}

// Whether the held object would fit the picked half-cell. A held bridge stands on the cell at the height its
// footprint finds and answers for itself; anything else moves onto the cell's centre (unless Shift holds the
// pick still), keeping its height with keepHeight, and is tried there without being placed.
bool EditorFrame::CanPlaceHeld(LocationObject* held, bool upper, bool keepHeight) {
    if (ed.pickedObject || ed.pickedCell < 0 || !held) return false;
    const TerrainCell& cell = *loc.Grid().Cells()[static_cast<size_t>(ed.pickedCell)];
    if (BridgeView* bridge = loc.Bridges().heldBridge)
        return AsBridge(bridge)->TryPlace({cell.column, cell.row, cell.centre, &loc});
    if (!m.shift) {
        if (keepHeight) held->moveY = held->GetPosition().y - cell.centre.y;
        EditorGroups(loc).MoveHeldTo(cell.centre);
    }
    // The held object stands in no half-cell, so taking it out again leaves all as it was.
    if (!loc.Picks().PlaceObjectInCells(held, ed.pickedCell, upper, nullptr)) return false;
    loc.Picks().RemoveObjectFromCells(held);
    return true;
}

void EditorFrame::PlaceHeld(LocationObject* held) {
    BridgeView* bridge = loc.Bridges().heldBridge;
    if (!PlacesFreely(held)) {
        if (ed.pickedCell < 0) return;
        if (bridge) {
            if (!loc.Picks().PlaceObjectInCells(held, ed.pickedCell, m.alt, bridge)) return;
        } else if (!EditorGroups(loc).PlaceHeld(ed.pickedCell, m.alt)) {
            return;
        }
    }
    if (bridge) {
        // The bridge stays where it was put; a new one of its kind is held in its place.
        Bridge* next = CopyBridge(loc, AsBridge(bridge));
        loc.Bridges().heldBridge = next;
        loc.Placed().heldObject = next ? next->deck : nullptr;
        loc.SetCurrentObject(next ? next->deck : nullptr);
        return;
    }
    LocationObject* copy = CopyOf(loc, held);
    loc.Placed().heldObject = copy;
    loc.SetCurrentObject(copy);
}

void EditorFrame::HeldGameObject(Object3D* held, float dt) {
    if (!held) return;
    if (in.KeyDown(K().lbracket)) held->Pose().SetScale(held->Pose().Scale() + 0.6f * dt);
    if (in.KeyDown(K().semicolon) && held->Pose().Scale() > 0.1f)
        held->Pose().SetScale(std::max(0.1f, held->Pose().Scale() - 0.6f * dt));
    if (Down('k')) held->Pose().RotateBy(150 * dt);
    if (Down('j')) held->Pose().RotateBy(-150 * dt);
    if (in.MouseStruck(kLeft)) {
        CopyGameObject(loc, held);
    } else if (in.MouseStruck(kRight)) {
        DiscardHeldObject(loc);
    }
}

void EditorFrame::NothingHeld() {
    if (m.ctrl && Struck('l')) EditorGroups(loc).Load(kDefaultGroupFile);
    {
        // The hover: the nearest placed object in view along the mouse ray, unless a game object is nearer.
        int32_t x, y;
        MouseImagePoint(in, &x, &y);
        Vector3 from, to;
        if (renderDevice && LocationPicks::MouseRay(x, y, &from, &to)) {
            to = from + (to - from) * ((kHoverDepth - from.y) / std::min(-1e-6f, to.y - from.y));
            float distance = kHoverDistance;
            PlacedObject* nearest = nullptr;
            for (PlacedObject* object : loc.Placed().renderList) {
                if (object->hidden) continue;
                float reach = kHoverDistance;
                Vector3 point;
                if (!object->RayTest(from, to, &point, &reach, nullptr)) continue;
                // At exactly the same distance a developer model wins over another placed object; among
                // objects of one kind the first keeps it.
                if (reach < distance ||
                    (reach == distance && nearest && object->IsDevModel() && !nearest->IsDevModel())) {
                    nearest = object;
                    distance = reach;
                }
            }
            Vector3 hit;
            GameObject* game = loc.Objects()->PickByRay(from, to, &hit, &distance);
            if (game) {
                ed.pickedGameObject = game;
                loc.Pick().hoverGameObject = game;
            } else {
                ed.pickedObject = nearest;
            }
        }
    }
    if (ed.pickedGameObject) {
        HoverGameObject(ed.pickedGameObject);
    } else if (auto* object = dynamic_cast<LocationObject*>(ed.pickedObject)) {
        HoverPlacedObject(object);
    } else if (!m.shift) {
        if (const int digit = StruckDigit(); digit >= 0) {
            if (m.alt)
                loc.Look().SetTextureBrushGroup(digit);
            else
                loc.SetActiveGroupTexture(digit);
        }
    }
}

void EditorFrame::HoverGameObject(GameObject* object) {
    if (Clicked(kMiddle) || Struck('p')) {
        // Held by id across the properties' script hook, which may remove it.
        const GameObjectId id = object->id;
        object->ShowProperties();
        if (!loc.Objects() || loc.Objects()->Get(id) != object) return;
    }
    if (Clicked(kLeft)) {
        loc.SetCurrentObject(object);
    } else if (m.alt && Clicked(kRight)) {
        object->removeRequested = 1;
    } else if (Clicked(kRight)) {
        CopyGameObject(loc, object);
    }
}

void EditorFrame::HoverPlacedObject(LocationObject* object) {
    // Held by id across what may delete it: a freed object is never read.
    const auto id = object->locationId;
    if (Struck('g') && object->group) {
        EditorGroups(loc).Ungroup(object, m.alt);
        if (!m.alt && loc.Placed().Find(id) != object) return;
    }
    if (Struck('s') && object->group) {
        EditorGroups(loc).RequestSave(object);
        if (loc.Placed().Find(id) != object) return;
    }
    if (m.shift && locationHooks.mouseText) {
        locationHooks.mouseText(object->GetCreateArgs().c_str());
        if (loc.Placed().Find(id) != object) return;
    }
    if (Clicked(kMiddle) || Struck('p')) {
        // The properties' script hook may remove it.
        object->ShowProperties();
        if (loc.Placed().Find(id) != object) return;
    }
    const bool anyClick = Clicked(kLeft) || Clicked(kRight) || Clicked(kMiddle);
    if (anyClick) {
        if (auto* camera = dynamic_cast<CameraModel*>(object)) {
            camera->FireClickEvent();
            // The click's handler may have removed it.
            if (loc.Placed().Find(id) != object) return;
        }
    }
    if (Clicked(kLeft) && object->CanGroupWith()) {
        // A bridge part is picked up with its bridge, which the held-bridge rules move as one.
        if (auto* part = dynamic_cast<BridgeModel*>(object); part && part->pBridge) {
            loc.Bridges().heldBridge = part->pBridge;
            loc.Bridges().RemoveBridgeFromGrid(part->pBridge);
        } else {
            loc.Picks().RemoveObjectFromCells(object);
        }
        loc.SetCurrentObject(object);
    } else if (m.alt && (Clicked(kRight) || (m.shift && in.MouseDown(kRight)))) {
        // The frame's panels must not name it once it is gone (a bridge's parts go without RemoveObject).
        ed.pickedObject = nullptr;
        loc.SetCurrentObject(object);
        loc.Placed().heldObject = object;
        DiscardHeldObject(loc);
    } else if (Clicked(kRight)) {
        if (auto* part = dynamic_cast<BridgeModel*>(object)) {
            // A part copies its whole bridge, which is held from the next frame.
            if (Bridge* copy = CopyBridge(loc, part->pBridge)) loc.SetCurrentObject(copy->deck);
            return;
        }
        if (LocationObject* copy = CopyOf(loc, object)) loc.SetCurrentObject(copy);
    }
}

void EditorFrame::CommonKeys(float dt) {
    GameObject* hovered = ed.pickedGameObject;
    if (hovered && in.KeyStruck(K().backapostrophe)) {
        StandardCamera& camera = loc.Camera();
        GameObject* previous = camera.TracedObject();
        GameObject* now = previous == hovered ? nullptr : hovered;
        camera.tracedId = now ? now->id.Value() : -1;
        if (locationFrameHooks.heroChanged) locationFrameHooks.heroChanged(loc, previous, now);
    }
    // Read again: the scripts called above may have removed either (which clears the editor's picks).
    if (GameObject* shown = ed.pickedGameObject ? ed.pickedGameObject : ed.heldGameObject;
        shown && (Clicked(kMiddle) || Struck('p')))
        CallObjectProperties(shown->ClassName(), shown->id.Value());

    if ((Down('g') || Down('h') || Down('j') || Down('b')) && ed.pickedVertex >= 0 &&
        ed.pickedVertex == ed.previousPickedVertex) {
        if (const int digit = StruckDigit(); digit >= 0) loc.Look().brushValue = digit + 1 + loc.Look().brushGroupBase;
    }
    if (m.ctrl && !m.alt) {
        if (in.KeyStruck(K().nmiddle)) {
            static const Vector3 origin;
            loc.Camera().Follow(&origin);
        }
        loc.Look().brushValue = -1;
    }
    if (m.shift) TerrainTools(dt);

    if (m.ctrl && Struck('s') && !EditorGroups(loc).HeldInGroup()) {
        const uint8_t mode = loc.Editor().modelViewFlags;
        loc.Editor().modelViewFlags = mode == 1 ? 3 : mode == 3 ? 2 : 1;
    }
    if (m.ctrl && in.KeyStruck(kKeyTab)) ed.walkMeshShown ^= 1;
    if (heldObject || heldGame) loc.Look().viewChanged = 1;
}

void EditorFrame::TerrainTools(float dt) {
    const int vertex = ed.pickedVertex;
    const int brush = loc.Look().brushValue;
    TerrainBrushes& brushes = loc.Brushes();
    if (vertex >= 0) {
        if (Struck('b')) {
            if (brush < 0)
                loc.Ramps().ClearRamp(vertex, m.caps);
            else
                loc.Ramps().MakeRamp(vertex, brush, m.caps);
        }
        if (brush < 0) {
            const int held = HeldDigit(), struck = StruckDigit();
            const int digit = vertex != ed.previousPickedVertex ? held : struck;
            if (digit >= 0) brushes.TextureBrush(loc.Look().activeTextureBase + digit + 1, m.ctrl);
        } else {
            const int step = m.scroll ? std::max(1, loc.Files().highScarp) : 1;
            if (Struck('h')) brushes.RaiseBrush(step, brush, m.caps);
            if (Struck('j') || Struck('g')) brushes.RaiseBrush(-step, brush, m.caps);
        }
        if (Down('q')) brushes.BaseHeightBrush(-40 * dt, m.caps);
        if (Down('w')) brushes.BaseHeightBrush(40 * dt, m.caps);
        if (Down('e')) brushes.FlattenBrush(40 * dt, m.caps);
        if (Down('d')) {
            brushes.flattenHeight = 0;
            brushes.FlattenBrush(40 * dt, m.caps);
        }
    }
    if (!heldObject && !heldGame && !ed.pickedObject && !ed.pickedGameObject && ed.pickedSquare >= 0) SquareTools();
    BrushKeys();
}

void EditorFrame::SquareTools() {
    const int square = ed.pickedSquare;
    const int vertex = ed.pickedVertex;
    TerrainGrid& grid = loc.Grid();
    TerrainRect& rect = *grid.Rects()[static_cast<size_t>(square)];
    const int brush = loc.Look().brushValue;
    // The copied tile goes onto a square without one or with one of the same first corner code.
    auto paste = [&] {
        const TextureRecordTable& records = loc.Tiles().textureRecords;
        if (ed.copiedTile < 0 || ed.copiedTile >= records.Count()) return;
        const int own = rect.LayerTiles()[0];
        if (own >= 0 && own < records.Count() && records[own].corners[0] != records[ed.copiedTile].corners[0]) return;
        loc.SetRectLayer(rect, 0, &records[ed.copiedTile], ed.copiedRotation);
    };
    if (brush < 0) {
        if (m.alt && Clicked(kRight) && vertex >= 0 && !Down('x') && !Down('d')) {
            loc.Look().brushValue = grid.Vertices()[static_cast<size_t>(vertex)]->heightMode;
            return;
        }
        if (Clicked(kLeft) || in.KeyStruck(kKeyEnter)) {
            if (Down('x'))
                loc.Ground().FloodWater(square, m.ctrl ? 2 : 1, !m.alt);
            else if (m.ctrl)
                paste();
            else
                loc.TextureRect(square, 1, true);
        } else if (Clicked(kRight) || in.KeyStruck(kKeyBackspace)) {
            if (Down('x') || Down('d')) {
                loc.Ground().DrainWater(square, !m.alt);
            } else if (m.ctrl) {
                ed.copiedTile = rect.LayerTiles()[0];
                ed.copiedRotation = rect.LayerRotations()[0];
            } else {
                loc.TextureRect(square, -1, true);
            }
        } else if (m.ctrl && in.MouseDown(kLeft)) {
            paste();
        }
    } else if (vertex >= 0) {
        if (Clicked(kLeft)) {
            ed.brushLevel = grid.Vertices()[static_cast<size_t>(vertex)]->heightSteps;
            loc.Brushes().LevelBrush(ed.brushLevel, brush, m.caps);
        } else if (in.MouseDown(kLeft) && vertex != ed.previousPickedVertex) {
            loc.Brushes().LevelBrush(ed.brushLevel, brush, m.caps);
        }
    }
}

void EditorFrame::BrushKeys() {
    TerrainBrushes& brushes = loc.Brushes();
    if (Struck('r')) {
        if (m.alt)
            brushes.radius = brushes.radius <= 0 ? TerrainBrushes::kMaxRadius : brushes.radius - 1;
        else
            brushes.radius = brushes.radius >= TerrainBrushes::kMaxRadius ? 0 : brushes.radius + 1;
    }
    if (Struck('t')) brushes.falloff = brushes.falloff == kBrushCosine ? kBrushFlat : kBrushCosine;
    if (Struck('y')) brushes.shape = brushes.shape >= kBrushColumn ? kBrushSquare : brushes.shape * 2;
    if (Struck('f')) {
        uint8_t& flags = loc.Editor().debugDrawFlags;
        if (m.ctrl) {
            const uint8_t bits = flags & 12;
            flags = static_cast<uint8_t>((flags & ~12) | (bits == 0 ? 4 : bits == 4 ? 8 : 0));
        } else {
            flags = flags == 0 ? 1 : flags == 1 ? 2 : 0;
        }
    }
    if (Struck('u')) loc.Ground().FillTexture(-1, m.ctrl);
}

}  // namespace

void EditorUpdate(Location& location, const InputFrame& input) {
    EditorState& ed = location.Editor();
    location.Pick().hoverGameObject = nullptr;
    ed.previousPickedVertex = ed.pickedVertex;
    ed.pickedVertex = ed.pickedCell = ed.pickedSquare = -1;
    ed.pickedObject = nullptr;
    ed.pickedGameObject = nullptr;
    ed.heldGameObject = nullptr;
    location.Placed().heldObject = nullptr;
    location.Brushes().pickedVertex = -1;
    if (!locationEditorEnabled) return;
    EditorFrame(location, input).Run();
}

void SetEditorFilePicker(platform::FilePicker* picker) { filePicker = picker; }

std::string AutosavePath(const char* locationName) {
    std::string name;
    for (const char* c = locationName ? locationName : ""; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // One file-name component: no separators, control characters or what a game folder's file name
        // may not hold where the data came from.
        if (byte < 32 || byte == 127 || std::strchr("\\/:*?\"<>|", *c)) continue;
        name += *c;
    }
    // Dots alone would name the folder or its parent.
    if (name.find_first_not_of('.') == std::string::npos) name.clear();
    return std::string("data\\locations\\autosave\\") + (name.empty() ? "autosave" : name + "_autosave") + ".trn";
}

std::string DataRelativeModelPath(const std::string& chosen) {
    std::string path = chosen;
    std::replace(path.begin(), path.end(), '/', '\\');
    if (path.empty() || path[0] == '\\' || path.find(':') != std::string::npos) return {};
    size_t start = 0;
    bool first = true;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('\\', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return {};
        if (first && strcasecmp(part.c_str(), "data") != 0) return {};
        first = false;
        start = end + 1;
    }
    return path;
}

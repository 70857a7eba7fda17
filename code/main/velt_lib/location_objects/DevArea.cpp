/*
 * Keeps a polygon of corner objects in step with its area and hands their x and z to an area
 * trigger that lives in the area model's trigger list. Adding or moving corners sets polygonDirty,
 * and OnModelUpdate fits the outline again before the trigger runs. Area and corners point at each
 * other, so each destructor cuts the links before it frees the other side. An area read from text
 * holds bare ids until ResolveFileIds finds the corners; a copied one gets its trigger and first
 * corner in Update.
 */
#include "location_objects/DevArea.h"

#include <algorithm>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/LocationEntries.h"

DevArea::~DevArea() {
    // The corners go with the area; each forgets it first, so that none comes back to it.
    std::vector<DevAreaPoint*> released;
    released.swap(corners);
    for (DevAreaPoint* corner : released) {
        if (!corner) continue;
        corner->pArea = nullptr;
        Location* where = corner->pLocation;
        // The id may by now find another object or none, so the pointer is compared before the
        // registry is told to remove it. A corner in no location has no registry and is deleted
        // directly.
        if (where && where->DevObjects().Find(corner->id) == corner)
            where->DevObjects().Remove(corner, true);
        else if (!corner->pLocation)
            delete corner;
    }
    pTrigger = nullptr;  // the model's trigger list owns it
}

// Cuts the links in both directions and deletes nothing. A corner destroyed later finds no pArea
// and so does not reach back into this area.
void DevArea::Unlink() {
    for (DevAreaPoint* corner : corners)
        if (corner) corner->pArea = nullptr;
    corners.clear();
    pTrigger = nullptr;
    DevObject::Unlink();
}

void DevArea::Write(std::string& text) const {
    DevObject::Write(text);
    if (!pointFileName.empty()) text += FormatText("  (pointFileName \"%s\")\n", pointFileName.c_str());
    if (!actionFileName.empty()) text += FormatText("  (actionFileName \"%s\")\n", actionFileName.c_str());
    text += "  (points";
    // Corners that are unset or have no model are left out, so the list closes up: corners with
    // models 12 and 15 round an unset one are written as "(points 12 15)", and 15 is read back as
    // corner 1, not 2.
    for (const DevAreaPoint* corner : corners)
        if (corner && corner->pModel) text += FormatText(" %d", corner->pModel->locationId.Value());
    text += ")\n";
}

bool DevArea::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return false;
    ParconCursor& values = cursor;
    if (std::strcmp(key, "pointFileName") == 0) {
        pointFileName = values.NextString(true, "");
    } else if (std::strcmp(key, "actionFileName") == 0) {
        SetActionFile(values.NextString(true, ""));
    } else if (std::strcmp(key, "points") == 0) {
        for (DevAreaPoint* corner : corners)
            if (corner) corner->pArea = nullptr;
        corners.clear();
        pointIds.clear();
        while (values.HasNextValue()) pointIds.push_back(values.NextInt(true, 0));
    } else {
        return DevObject::ReadProperty(cursor);
    }
    return true;
}

void DevArea::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* area = dynamic_cast<const DevArea*>(&other);
    if (!area) return;
    // The copy makes its own trigger and first corner in Update; the other's corners stay the other's.
    for (DevAreaPoint* corner : corners)
        if (corner) corner->pArea = nullptr;
    corners.clear();
    pointFileName = area->pointFileName;
    // The file name is copied while the trigger stays null: that pair is what Update looks for to
    // load a trigger for the copy's own model.
    actionFileName = area->actionFileName;
    pTrigger = nullptr;
    lastPosition = area->GetPosition();
    polygonDirty = true;
}

void DevArea::SetName(const char* name) {
    DevObject::SetName(name);
    RenameCorners(0);
}

void DevArea::Create(const char* modelFile, const char* pointFile, const char* actionFile) {
    lastPosition = GetPosition();
    pointFileName = pointFile ? pointFile : "";
    // The model comes before the action file, because SetActionFile hangs the trigger on the model
    // and gives up without one.
    CreateModel(modelFile);
    SetActionFile(actionFile);
    if (actionFile && *actionFile) MakeUniqueName((FileNamePart(actionFile, false) + "_").c_str(), 1);
}

void DevArea::SetActionFile(const char* name) {
    // Cleared before name is read, so name must not point into actionFileName. The name is stored
    // again only when there is a dev model to carry the trigger; otherwise the area ends with
    // neither name nor trigger.
    actionFileName.clear();
    auto* model = dynamic_cast<DevModel*>(pModel);
    // The old trigger leaves the model's list: two would call every handler twice.
    if (pTrigger && model)
        std::erase_if(model->triggers, [this](const auto& trigger) { return trigger.get() == pTrigger; });
    pTrigger = nullptr;
    if (!model || !name || !*name) return;
    actionFileName = name;
    Parcon parcon;
    parcon.Parse(name, true);
    auto trigger = std::make_unique<AreaTrigger>();
    ParconCursor cursor(parcon.root);
    trigger->Load(cursor);
    pTrigger = trigger.get();
    model->triggers.push_back(std::move(trigger));
    // The new trigger knows no outline yet; the flag makes the next OnModelUpdate fit it to the
    // corners.
    polygonDirty = true;
}

void DevArea::Update() {
    // Passes a copy, since SetActionFile empties actionFileName first and would then read its own
    // argument as an empty name.
    if (!actionFileName.empty() && !pTrigger) SetActionFile(std::string(actionFileName).c_str());
    AddCorners(1, 50.0f);
}

void DevArea::AddCorners(int count, float offset) {
    if (pointFileName.empty() || count < 1) return;
    const Vector3 centre = GetPosition();
    Vector3 point = centre + Vector3{0, 0, offset};
    for (int i = 0; i < count; ++i) {
        DevAreaPoint* corner = AddPoint(static_cast<int>(corners.size()));
        if (!corner) return;
        if (pModel && corner->pModel) corner->pModel->moveY = pModel->moveY;
        if (corner->pModel) corner->pModel->SetPosition(point);
        if (pLocation) pLocation->DevObjects().Add(corner);
        // Each corner is the one before turned about the centre by an equal share of the circle:
        // with count 4 and offset 50 the first stands at z + 50 and the others follow in steps of
        // 90 degrees, making a square.
        point = RotateAroundY(point, -360.0f / static_cast<float>(count), centre);
    }
    // AddPoint named the corners before the registry held them; they are named again now that it
    // does.
    RenameCorners(0);
}

// Puts the corner into the outline but not into the location's registry; AddCorners does that
// afterwards. An index below 0 becomes 0, one past the end appends.
DevAreaPoint* DevArea::AddPoint(int index) {
    if (pointFileName.empty()) return nullptr;
    index = std::clamp(index, 0, static_cast<int>(corners.size()));
    auto* corner = new DevAreaPoint;
    corner->pLocation = pLocation;
    DevModel* model = corner->CreateModel(pointFileName.c_str());
    if (auto* own = dynamic_cast<LocationModel*>(pModel)) model->SetScale(own->GetScale());
    corner->pArea = this;
    corners.insert(corners.begin() + index, corner);
    OutlineChanged();
    // The corners behind the new one moved up by one, and their names carry their index: a corner
    // put at 1 into gate_0, gate_1 becomes gate_1 and the old gate_1 becomes gate_2. A start of -1
    // is raised to 0.
    RenameCorners(index - 1);
    return corner;
}

void DevArea::InsertAfter(const DevAreaPoint* source, DevAreaPoint* corner) {
    auto at = std::find(corners.begin(), corners.end(), source);
    InsertAt(corner, at == corners.end() ? 0 : static_cast<int>(at - corners.begin()) + 1);
}

void DevArea::InsertAt(DevAreaPoint* corner, int index) {
    if (!corner) return;
    index = std::clamp(index, 0, static_cast<int>(corners.size()));
    corner->pArea = this;
    corners.insert(corners.begin() + index, corner);
    OutlineChanged();
    RenameCorners(index - 1);
}

// Only takes the corner off the list. Its pArea is left as it is and nothing is freed;
// ~DevAreaPoint clears its own link before it calls this.
void DevArea::RemoveCorner(DevAreaPoint* corner) {
    auto at = std::find(corners.begin(), corners.end(), corner);
    if (at == corners.end()) return;
    const int index = static_cast<int>(at - corners.begin());
    corners.erase(at);
    polygonDirty = true;
    // The corners behind the gap slid down by one, so naming starts at the freed index.
    RenameCorners(index);
}

void DevArea::SetPoint(DevAreaPoint* corner, int index) {
    if (!corner || index < 0 || index >= static_cast<int>(corners.size())) return;
    // A corner belongs to one area: another area that named it (a hand-edited file) lets it go.
    if (corner->pArea && corner->pArea != this)
        std::replace(corner->pArea->corners.begin(), corner->pArea->corners.end(), corner,
                     static_cast<DevAreaPoint*>(nullptr));
    // Nor is it twice in one outline: the area frees each of its corners once.
    std::replace(corners.begin(), corners.end(), corner, static_cast<DevAreaPoint*>(nullptr));
    // The corner pushed out of this slot loses its link only if this was its last slot; while
    // another slot still holds it, it remains a corner of this area.
    if (DevAreaPoint* old = corners[static_cast<size_t>(index)];
        old && old != corner && std::count(corners.begin(), corners.end(), old) == 1)
        old->pArea = nullptr;
    corner->pArea = this;
    corners[static_cast<size_t>(index)] = corner;
    OutlineChanged();
}

void DevArea::OutlineChanged() {
    polygonDirty = true;
    // A corner's model joined the location: what is in view is worked out again, so the editor shows it.
    if (pLocation) pLocation->Look().viewChanged = 1;
}

void DevArea::RenameCorners(int from) {
    const char* own = GetName();
    const std::string name = own ? own : "";
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < corners.size(); ++i) {
        if (!corners[i]) continue;
        std::string cornerName = FormatText("%s_%d", name.c_str(), static_cast<int>(i));
        // Kept in a name's length: the index stays, the area's part gives way.
        if (cornerName.size() > kMaxName) {
            const std::string suffix = FormatText("_%d", static_cast<int>(i));
            // Were kMaxName 8, "longname" with index 12 would give "longn_12": the suffix takes 3
            // characters and the name keeps 5.
            cornerName = name.substr(0, kMaxName - suffix.size()) + suffix;
        }
        if (pLocation && corners[i]->pLocation == pLocation)
            pLocation->DevObjects().Rename(corners[i], cornerName.c_str());
        else
            corners[i]->SetName(cornerName.c_str());
    }
}

// Runs once for each reading: pointIds is emptied at the end, so a second call would size the
// corners to none.
void DevArea::ResolvePoints(const std::vector<LocationObject*>& objects) {
    // The area stands as it was read: later moves and turns carry its corners from here.
    lastPosition = GetPosition();
    lastDirection = GetDirection();
    // All slots exist before any is filled, because SetPoint ignores an index outside the list.
    // Ids 7, 99, 12 with 99 unknown give corner, null, corner, so the others keep their numbers.
    corners.assign(pointIds.size(), nullptr);
    for (size_t i = 0; i < pointIds.size(); ++i) {
        auto* model = dynamic_cast<DevModel*>(FindObjectInList(objects, PlacedObjectId{pointIds[i]}));
        auto* corner = model ? dynamic_cast<DevAreaPoint*>(model->pDevObject) : nullptr;
        // An id that names no corner point of the file (a hand-edited file) leaves the corner unset.
        if (corner) SetPoint(corner, static_cast<int>(i));
    }
    pointIds.clear();
}

void DevArea::ResolveFileIds(const std::vector<PlacedObject*>& read) {
    std::vector<LocationObject*> objects;
    objects.reserve(read.size());
    for (PlacedObject* object : read) objects.push_back(dynamic_cast<LocationObject*>(object));
    ResolvePoints(objects);
    // The model's own tick may run the trigger before this object's update does: with its outline now, a
    // first frame does not take the square round the centre for the area.
    RefitPolygon();
}

void DevArea::RefitPolygon() {
    // Returns with polygonDirty untouched, so a trigger that comes later still gets its outline.
    if (!pTrigger) return;
    pTrigger->ClearPolygon();
    for (const DevAreaPoint* corner : corners) {
        if (!corner) continue;
        const Vector3 at = corner->GetPosition();
        pTrigger->polygon.push_back({at.x, at.z});
    }
    pTrigger->FitToPolygon();
    polygonDirty = false;
}

void DevArea::OnMoved() {
    const Vector3 now = GetPosition();
    const Vector3 delta = now - lastPosition;
    // Taken over before the "alt" test, so a move made without the corners is not caught up later:
    // from x 100 to 110 with "alt" and then to 115 without it, the corners move by 5.
    lastPosition = now;
    // "alt" moves an unselected area alone, to set its corners right.
    if (FrameInputOf(pModel ? pModel->Owner() : nullptr).KeyDown(kKeyAlt) && GetSelectionState() == 0) return;
    for (DevAreaPoint* corner : corners) {
        if (!corner || !corner->pModel) continue;
        corner->pModel->moveY += delta.y;
        corner->pModel->SetPosition(corner->GetPosition() + delta);
    }
    polygonDirty = true;
}

void DevArea::OnRotated() {
    const Vector3 old = lastDirection;
    lastDirection = GetDirection();
    // Only the change of heading is applied: from 30 to 75 degrees each corner turns by 45 about
    // lastPosition, the place the last OnMoved recorded.
    const float turn = HeadingDeg(lastDirection) - HeadingDeg(old);
    for (DevAreaPoint* corner : corners) {
        if (!corner || !corner->pModel) continue;
        corner->pModel->moveY += lastDirection.y;
        corner->pModel->SetPosition(RotateAroundY(corner->GetPosition(), turn, lastPosition));
    }
    polygonDirty = true;
}

void DevArea::OnModelUpdate() {
    auto* model = dynamic_cast<DevModel*>(pModel);
    if (!pTrigger || !model) return;
    // Fitted before the trigger runs, so who is inside is judged by where the corners stand now.
    // Several changes between two updates cost a single refit.
    if (polygonDirty) RefitPolygon();
    pTrigger->Update(pLocation, model, true);
}

void DevArea::DrawEditorOverlay() {
    if (corners.empty() || !renderDevice) return;
    renderDevice->SetTexture(0, 0);
    const Matrix4x3 identity = Matrix4x3::Identity();
    // The corners' positions are already in world space, so the lines are drawn with an identity
    // matrix; the model's own matrix is set again at the end.
    renderDevice->SetWorldMatrix(&identity);
    static constexpr float kHeights[] = {-9.0f, 0.0f, 9.0f, 160.0f};
    for (size_t i = 0; i < corners.size(); ++i) {
        const DevAreaPoint* a = corners[i];
        // The modulo joins the last corner to the first: four corners give 0-1, 1-2, 2-3 and 3-0.
        // An unset corner leaves out both edges that touch it.
        const DevAreaPoint* b = corners[(i + 1) % corners.size()];
        if (!a || !b) continue;
        for (float height : kHeights) {
            const Vector3 from = a->GetPosition() + Vector3{0, height, 0};
            const Vector3 to = b->GetPosition() + Vector3{0, height, 0};
            DrawLine3D(&from, &to, 0xFFFF0000);
        }
    }
    if (auto* model = dynamic_cast<LocationModel*>(pModel)) renderDevice->SetWorldMatrix(&model->part.GetWorldMatrix());
}

void DevArea::CollectParts(std::vector<LocationObject*>& list) {
    for (DevAreaPoint* corner : corners)
        if (corner && corner->pModel) list.push_back(corner->pModel);
}

void DevArea::OnDetach() {
    ResetTriggers();
    for (DevAreaPoint* corner : corners)
        if (corner) corner->pArea = nullptr;
    corners.clear();
}

void DevArea::ResetTriggers() {
    if (pTrigger) pTrigger->ClearInside();
}

void DevArea::Refresh(const LocationState* state, bool /*skip*/) {
    auto* model = dynamic_cast<DevModel*>(pModel);
    // The model's refresh turned it in place, which marks the outline for refitting: the corners stand
    // where they stood.
    if (polygonDirty) RefitPolygon();
    // Entered again with its saved state: who is inside now is not news.
    if (pTrigger && state && model) pTrigger->Update(pLocation, model, false);
}

bool DevArea::ContainsObject(int32_t objectId) const {
    // The binary search relies on the trigger keeping its inside list in ascending order of id.
    return pTrigger && std::binary_search(pTrigger->inside.begin(), pTrigger->inside.end(), objectId);
}

int DevArea::CountObjects(uint32_t kindMask, int max) const {
    if (!pTrigger || !pLocation || !pLocation->Objects()) return 0;
    int count = 0;
    for (int32_t id : pTrigger->inside) {
        // Tested before each id, so a max of 1 stops at the first match and a max of 0 counts
        // nothing.
        if (count >= max) break;
        const GameObject* object = pLocation->Objects()->Get(GameObjectId{id});
        // An id whose object is gone is passed over. One shared bit with kindMask is enough, but
        // kKindToDestroy has to be set as well.
        if (!object || !(object->kind & kindMask) || !(object->kind & kKindToDestroy) || object->IsDead()) continue;
        ++count;
    }
    return count;
}

DevAreaPoint::~DevAreaPoint() {
    DevArea* area = pArea;
    pArea = nullptr;
    // Ends here when the area itself is being destroyed, since ~DevArea clears pArea before it
    // frees a corner; the two destructors therefore do not call each other in a circle.
    if (!area) return;
    area->RemoveCorner(this);
    if (!area->corners.empty()) return;
    // An area without corners is no area: it goes with its last corner.
    Location* where = area->pLocation ? area->pLocation : pLocation;
    if (where && where->DevObjects().Find(area->id) == area)
        where->DevObjects().Remove(area, true);
    else if (!area->pLocation)
        delete area;
}

LocationObject* DevAreaPoint::GetModel() const {
    // Gives the area's model in place of the corner's, so code that needs the corner's own dev
    // model reads pModel, as DevArea does.
    return pArea && pArea->pModel ? pArea->pModel : DevObject::GetModel();
}

int DevAreaPoint::GetSelectionState() const {
    const int areaState = pArea ? pArea->GetSelectionState() : 0;
    // The area's state wins whenever it is not 0; the corner's own counts only when the area has
    // none.
    return areaState != 0 ? areaState : DevObject::GetSelectionState();
}

void DevAreaPoint::CopyFrom(const DevObject& other) {
    DevObject::CopyFrom(other);
    const auto* corner = dynamic_cast<const DevAreaPoint*>(&other);
    // Copying gate_1 out of three corners puts the copy at index 2 under the name gate_2, and the
    // old gate_2 becomes gate_3.
    if (corner && corner->pArea) corner->pArea->InsertAfter(corner, this);
}

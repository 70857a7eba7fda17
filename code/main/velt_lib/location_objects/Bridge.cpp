#include "location_objects/Bridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/Angles.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/BridgeDefinition.h"
#include "location/Location.h"
#include "location_objects/ObjectGroup.h"
#include "models/ModelCache.h"

namespace {

// A pillar never runs deeper than this many segments: the grid's heights span 256 steps, and a deck placed
// absurdly high must not fill the location with parts.
constexpr int kMaxPillarSegments = 1024;

// Adds the part to the location, which owns it from now on.
void AddPart(Location* location, BridgeModel* part) {
    part->SetLocation(location);
    if (!location) return;
    location->Placed().Add(part);
    // The buckets keep their objects in id order.
    if (part->number < 0) part->number = part->locationId.Value();
}

// Takes the part out of the grid and out of the location that holds it, and deletes it.
void DeletePart(BridgeModel* part) {
    if (!part) return;
    part->RemoveFromBuckets();
    part->RemoveFromPathSquares();
    part->pBridge = nullptr;
    Location* owner = part->Owner();
    if (!owner || !owner->Placed().RemoveById(part->locationId, true)) delete part;
}

// A new part showing the named model, scaled to the location's squares.
BridgeModel* NewPart(Bridge* bridge, const std::string& model, float scale) {
    auto* part = new BridgeModel;
    part->pBridge = bridge;
    part->part.SetModelByName(model.c_str());
    part->part.scale = {scale, scale, scale};
    part->part.Invalidate();
    return part;
}

// The deck takes its definition's look: its map colour (and icon picture), and its sub-mesh settings when it
// shows the definition's own model.
void TakeDefinitionLook(BridgeModel* deck, const BridgeDef& def) {
    deck->SetMapIcon(def.mapTexture.empty() ? nullptr : def.mapTexture.c_str(), def.mapColor);
    if (!def.hasSubmeshSettings || !deck->part.model) return;
    Mdl2Model* own = modelCache.Get(def.model.c_str());
    const bool same = own == deck->part.model;
    if (own) modelCache.Release(own);
    if (!same || def.submeshSet.count != deck->part.model->MeshCountInChain()) return;
    deck->submeshSet = std::make_unique<SubmeshSet>();
    deck->submeshSet->CopyFrom(def.submeshSet);
}

// The part stands at the point facing the direction, shown, with its cells refreshed.
void PlacePart(BridgeModel* part, const Vector3& point, const Vector3& direction) {
    part->SetDirection(direction);
    part->SetPosition(point);
    part->SetHidden(false);
    part->UpdateCells();
    part->OnTransformChanged();
}

}  // namespace

BridgeModel::BridgeModel() {
    classFlags |= kLocationClassBridgePart;
    fadeAlpha = 255;
    surface = true;
}

int BridgeModel::SelectionState() const {
    return pBridge ? pBridge->GetSelectionState() : LocationModel::SelectionState();
}

float BridgeModel::RotateStep(int step) {
    if (!pBridge || pBridge->deck != this || step == 0) return 0;
    const int size = std::abs(step);
    if (!(size & 2)) return 0;
    const int quarters = (size & 4 ? 2 : 1) * (step < 0 ? -1 : 1);
    pBridge->Rotate(quarters);
    UpdateCells();
    return static_cast<float>(quarters * 90);
}

LocationObject* BridgeModel::GetRootObject() { return pBridge && pBridge->deck ? pBridge->deck : this; }

void BridgeModel::CollectParts(std::vector<LocationObject*>& list) {
    if (pBridge && pBridge->roof) list.push_back(pBridge->roof);
}

void BridgeModel::OnTransformChanged() { mapIcon.Place(position, HeadingDeg(part.direction) - 180.0f, 1.0f, location); }

Bridge::~Bridge() { Free(); }

Location* Bridge::Home() const { return location ? location->AsLocation() : nullptr; }

ModelPart* Bridge::DeckPart() const { return deck ? &deck->part : nullptr; }

Vector3 Bridge::DeckPosition() const { return deck ? deck->GetPosition() : Vector3{}; }

bool Bridge::Load(const char* definitionPath, bool create) {
    if (!location) return false;
    BridgeDef* def = location->Bridges().GetBridgeDef(definitionPath);
    if (!def) return false;
    if (create) {
        Create(def);
        return true;
    }
    // The parts come from the location file. The new use is taken before the old one ends: the two may be
    // the same definition.
    ++def->refCount;
    Free();
    definition = def;
    if (!def->pillarModel.empty()) pillarModel = modelCache.Get(def->pillarModel.c_str());
    return true;
}

void Bridge::Create(BridgeDef* def) {
    // The new use is taken before the old one ends: the two may be the same definition.
    if (def) ++def->refCount;
    Free();
    if (!def) return;
    const float scale = location ? location->Grid().RectSizeX() : Location::kDefaultRectSize;
    deck = NewPart(this, def->model, scale);
    deck->SetName(def->name.c_str());
    TakeDefinitionLook(deck, *def);
    deck->part.SetHeading(90);
    AddPart(Home(), deck);
    definition = def;
    xOdd = def->xOdd;
    zOdd = def->zOdd;
    if (!def->pillarBaseModel.empty()) {
        pillarBase = NewPart(this, def->pillarBaseModel, scale);
        AddPart(Home(), pillarBase);
    }
    if (!def->roofModel.empty()) {
        roof = NewPart(this, def->roofModel, scale);
        // A roof fades when it hides the hero.
        roof->fadeAlpha = location ? Home()->ForceAlphaLevel("FORCE_ALPHA_HI") : kDefaultForceAlphaHi;
        AddPart(Home(), roof);
    }
    if (!def->pillarModel.empty()) pillarModel = modelCache.Get(def->pillarModel.c_str());
}

void Bridge::Free() {
    rotation = 0;
    if (definition) {
        // The definition belongs to a location's cache: without a location only this bridge's use ends.
        if (location)
            location->Bridges().ReleaseBridgeDef(definition->path.c_str());
        else
            --definition->refCount;
        definition = nullptr;
    }
    // The deck and the roof leave their groups, and the rest of such a group goes with the bridge.
    for (BridgeModel* part : {deck, roof}) {
        ObjectGroup* partGroup = part ? part->group : nullptr;
        if (!partGroup) continue;
        partGroup->Remove(part);
        partGroup->DeleteMembers(Home());
        delete partGroup;
    }
    for (BridgeModel* segment : segments) DeletePart(segment);
    segments.clear();
    DeletePart(deck);
    DeletePart(roof);
    DeletePart(pillarBase);
    deck = roof = pillarBase = nullptr;
    modelCache.Release(pillarModel);
    pillarModel = nullptr;
}

void Bridge::Detach() {
    for (BridgeModel* part : {deck, roof, pillarBase})
        if (part) part->pBridge = nullptr;
    for (BridgeModel* segment : segments) segment->pBridge = nullptr;
    deck = roof = pillarBase = nullptr;
    segments.clear();
}

void Bridge::TakePartsFrom(TerrainSite* site) {
    Location* from = site ? site->AsLocation() : nullptr;
    std::vector<BridgeModel*> parts = segments;
    for (BridgeModel* part : {deck, roof, pillarBase})
        if (part) parts.push_back(part);
    for (BridgeModel* part : parts) {
        if (part->Owner() != from) continue;
        part->RemoveFromBuckets();
        part->RemoveFromPathSquares();
        from->Placed().RemoveById(part->locationId, false);
        part->number = -1;
        AddPart(Home(), part);
        part->UpdateCells();
    }
}

void Bridge::RemovePillars() {
    if (roof) roof->SetHidden(true);
    if (pillarBase) pillarBase->SetHidden(true);
    for (BridgeModel* segment : segments) DeletePart(segment);
    segments.clear();
}

void Bridge::Rotate(int steps) {
    const int old = rotation;
    const int now = ((old + steps) % 4 + 4) % 4;
    // The shorter way round: a quarter back rather than three forward.
    int turn = (now - old) * 90;
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    if (deck && turn != 0) {
        deck->SetAngle(static_cast<float>(turn));
        deck->OnTransformChanged();
    }
    if ((now - old) & 1) std::swap(xOdd, zOdd);
    rotation = static_cast<int8_t>(now);
}

void Bridge::SetRotation(int quarterTurns) { Rotate(quarterTurns - rotation); }

void Bridge::Place(const BridgePick& pick, float height) {
    if (!location) location = pick.location;
    RemovePillars();
    if (!deck) return;
    deck->SetPosition({pick.point.x, height, pick.point.z});
    deck->UpdateCells();
    // The deck's group follows it.
    if (deck->group) deck->group->MoveMembers(deck);
    deck->OnTransformChanged();
    const Vector3 direction = deck->part.direction;
    if (roof) PlacePart(roof, deck->GetPosition(), direction);

    const float depth = height - pick.point.y - 0.01f;
    if (depth < 0) return;
    const float step = location ? location->Grid().HeightStep() : 0.0f;
    int count = 0;
    if (step > 0) {
        const float steps = std::min(depth / step, static_cast<float>(kMaxPillarSegments + 128));
        count = static_cast<int>(steps) - (definition ? definition->pillarBaseCount : 0);
        if (count > kMaxPillarSegments) {
            if (appLog) appLog->Printf("Bridge pillar cut to %d segments\n", kMaxPillarSegments);
            count = kMaxPillarSegments;
        }
    }
    if (count > 0 && pillarModel) {
        for (int k = 1; k <= count; ++k) {
            auto* segment = new BridgeModel;
            segment->pBridge = this;
            segment->part.SetModel(pillarModel);
            segment->part.scale = deck->part.scale;
            AddPart(Home(), segment);
            PlacePart(segment, {pick.point.x, height - static_cast<float>(k) * step, pick.point.z}, direction);
            segments.push_back(segment);
        }
    }
    if (pillarBase) {
        const float lowest = height - static_cast<float>(segments.size()) * step;
        PlacePart(pillarBase, {pick.point.x, lowest - step, pick.point.z}, direction);
    }
}

bool Bridge::TryPlace(const BridgePick& pick) {
    if (!location) location = pick.location;
    bool valid = definition && (pick.column & 1) == xOdd && (pick.row & 1) == zOdd;
    std::vector<CoveredCell> covered, border;
    float endHeight = kNoHeight, deckHeight = kNoHeight;
    // "alt" held: the ground at the ends does not lift the deck.
    const bool useEnds = !FrameInputOf(location).KeyDown(kKeyAlt);
    GetCoveredCells(pick.column, pick.row, &covered, &border, useEnds ? &endHeight : nullptr, &deckHeight);
    for (const CoveredCell& cell : covered)
        if (location->Grid().RectAt(cell.column, cell.row)->CoverKind() > 0) valid = false;
    for (const CoveredCell& cell : border)
        if (cell.kind == kCoverKeepClear && location->Grid().RectAt(cell.column, cell.row)->CoverKind() > 0)
            valid = false;
    const float height = deckHeight > kNoHeightLimit  ? deckHeight
                         : endHeight > kNoHeightLimit ? endHeight
                                                      : pick.point.y;
    Place(pick, height);
    return valid;
}

int Bridge::GetSelectionState() const {
    auto stateOf = [](const BridgeModel* part) { return part ? part->LocationObject::SelectionState() : 0; };
    std::vector<const BridgeModel*> parts{deck, roof};
    parts.insert(parts.end(), segments.begin(), segments.end());
    parts.push_back(pillarBase);
    int state = 0;
    for (const BridgeModel* part : parts) {
        const int s = stateOf(part);
        if (s == 1) return 1;
        if (s >= 2) state = s;
    }
    return state;
}

BridgeView* NewBridge() { return new Bridge; }

namespace {

// The bridge part of the objects read with that file id; null for an id of 0 or less. False when the id names
// no bridge part of them.
bool ClaimBridgePart(const std::vector<PlacedObject*>& objects, int32_t id, Bridge* bridge, BridgeModel** part) {
    *part = nullptr;
    if (id <= 0) return true;
    BridgeModel* found = nullptr;
    for (PlacedObject* object : objects) {
        if (!object || object->locationId != PlacedObjectId{id}) continue;
        found = dynamic_cast<BridgeModel*>(object);
        break;
    }
    if (!found || !(found->classFlags & kLocationClassBridgePart)) return false;
    found->pBridge = bridge;
    *part = found;
    return true;
}

}  // namespace

bool Bridge::ReadEntry(ParconCursor& cursor, const std::vector<PlacedObject*>& objects) {
    const char* definitionPath = cursor.NextString(true, "");
    Load(definitionPath, false);
    id = BridgeId{cursor.NextInt(true, 0)};
    const int32_t deckId = cursor.NextInt(true, 0), roofId = cursor.NextInt(true, 0);
    const int32_t baseId = cursor.NextInt(true, 0), count = cursor.NextInt(true, 0);
    bool claimed = ClaimBridgePart(objects, deckId, this, &deck) && ClaimBridgePart(objects, roofId, this, &roof) &&
                   ClaimBridgePart(objects, baseId, this, &pillarBase);
    for (int32_t i = 0; claimed && i < count; ++i) {
        BridgeModel* segment = nullptr;
        claimed = ClaimBridgePart(objects, cursor.NextInt(true, 0), this, &segment);
        if (segment) segments.push_back(segment);
    }
    if (!claimed) return false;
    rotation = static_cast<int8_t>(cursor.NextInt(true, 0) & 0xff);
    xOdd = cursor.NextInt(true, 0) != 0;
    zOdd = cursor.NextInt(true, 0) != 0;
    if (definition && deck) {
        TakeDefinitionLook(deck, *definition);
        deck->OnTransformChanged();
    }
    if (roof && location) roof->fadeAlpha = Home()->ForceAlphaLevel("FORCE_ALPHA_HI");
    return true;
}

void Bridge::WriteEntry(std::string& file, bool withParts) const {
    auto idOf = [](const BridgeModel* part) { return part ? part->locationId.Value() : 0; };
    const int count = withParts ? static_cast<int>(segments.size()) : 0;
    file += FormatText("(brid \"%s\" %d %d %d %d %d", definition ? definition->path.c_str() : "", id.Value(),
                       idOf(deck), idOf(roof), idOf(pillarBase), count);
    for (int i = 0; i < count; ++i) file += FormatText(" %d", idOf(segments[static_cast<size_t>(i)]));
    file += FormatText(" %d %d %d)\n", rotation, xOdd, zOdd);
}

#include "location_objects/Bridge.h"

BridgeModel::BridgeModel() {
    classFlags |= kLocationClassBridgePart;
    fadeAlpha = 255;
    surface = true;
}

int BridgeModel::SelectionState() const {
    return pBridge ? pBridge->GetSelectionState() : LocationModel::SelectionState();
}

float BridgeModel::RotateStep(int /*step*/) { return 0; }

LocationObject* BridgeModel::GetRootObject() { return pBridge && pBridge->deck ? pBridge->deck : this; }

void BridgeModel::CollectParts(std::vector<LocationObject*>& list) {
    if (pBridge && pBridge->roof) list.push_back(pBridge->roof);
}

void BridgeModel::OnTransformChanged() {}

Bridge::~Bridge() { Free(); }

ModelPart* Bridge::DeckPart() const { return deck ? &deck->part : nullptr; }

Vector3 Bridge::DeckPosition() const { return deck ? deck->GetPosition() : Vector3{}; }

bool Bridge::Load(const char* /*definitionPath*/, bool /*create*/) { return false; }
void Bridge::Create(BridgeDef* /*def*/) {}
void Bridge::Free() {}
void Bridge::Detach() {}
void Bridge::RemovePillars() {}
void Bridge::Rotate(int /*steps*/) {}
void Bridge::SetRotation(int quarterTurns) { Rotate(quarterTurns - rotation); }
void Bridge::Place(const BridgePick& /*pick*/, float /*height*/) {}
bool Bridge::TryPlace(const BridgePick& /*pick*/) { return false; }
int Bridge::GetSelectionState() const { return 0; }

void InstallBridgeHooks() {
    bridgeHooks.newBridge = []() -> BridgeView* { return new Bridge; };
}

#include "location/BridgeView.h"

#include "location/BridgeDefinition.h"

BridgeHooks bridgeHooks;

void BridgeView::GetCoveredCells(int /*c*/, int /*r*/, std::vector<CoveredCell>* /*cells*/,
                                 std::vector<CoveredCell>* /*border*/, float* /*endHeight*/,
                                 float* /*deckHeight*/) const {}

int BridgeView::CoverKindAt(int /*dx*/, int /*dz*/) const { return 0; }

int BridgeView::GroundType() const { return definition ? definition->groundType : -1; }

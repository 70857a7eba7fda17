#include "location/BridgeDefinition.h"

void BridgeDef::Free() {}
bool BridgeDef::Load(const char* /*fileName*/) { return true; }
void BridgeDef::LoadFrom(const ParconList* /*root*/) {}
int BridgeDef::CellKind(int x, int z) const {
    if (x < 0 || z < 0 || x >= sizeX || z >= sizeZ) return 0;
    return footprint[x * kMaxSizeZ + z];
}

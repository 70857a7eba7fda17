#pragma once
// What the location asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. A null hook makes nothing.

class BridgeView;

struct BridgeHooks {
    // A new empty bridge (the bridges of the placed objects). Filled by location_objects.
    BridgeView* (*newBridge)() = nullptr;
};
extern BridgeHooks bridgeHooks;

#include "location/LocationHooks.h"

BridgeHooks bridgeHooks;

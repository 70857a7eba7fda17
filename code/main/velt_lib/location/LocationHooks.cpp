#include "location/LocationHooks.h"

BridgeHooks bridgeHooks;
LocationLoadHooks locationLoadHooks;

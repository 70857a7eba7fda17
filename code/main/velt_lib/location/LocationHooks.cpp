#include "location/LocationHooks.h"

BridgeHooks bridgeHooks;
LocationHooks locationHooks;

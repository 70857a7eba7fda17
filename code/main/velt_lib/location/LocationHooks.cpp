/*
 * Holds the program's single copy of each hook table, every pointer initially null.
 */
#include "location/LocationHooks.h"

BridgeHooks bridgeHooks;
ActorAlertHooks actorAlertHooks;
LocationHooks locationHooks;
LocationLoadHooks locationLoadHooks;
LocationFrameHooks locationFrameHooks;
EditedPathHooks editedPathHooks;

#include "location/LocationHooks.h"

BridgeHooks bridgeHooks;
ActorHooks actorHooks;
LocationHooks locationHooks;
LocationLoadHooks locationLoadHooks;
LocationFrameHooks locationFrameHooks;
EditedPathHooks editedPathHooks;

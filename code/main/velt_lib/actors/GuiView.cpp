/*
 * Defines the shared hook objects and finds a panel's place by exact, case-sensitive name,
 * skipping null and unnamed places.
 */
#include "actors/GuiView.h"

#include <cstring>

#include "actors/ActorsHooks.h"

GuiPanelHooks guiPanelHooks;
ActorGameHooks actorGameHooks;

ItemPlaceView* GuiPanelView::FindPlace(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < PlaceCount(); ++i) {
        ItemPlaceView* place = PlaceAt(i);
        if (place && place->PlaceName() && std::strcmp(place->PlaceName(), name) == 0) return place;
    }
    return nullptr;
}

#pragma once
// Who keeps the current location: the location being played and the one standing in for it while it loads.

class Location;

// The current location: the location being played or, while a location loads or takes back a saved state,
// that one (what its entries make registers with it); null when none. Its object list is goList.
Location* CurrentLocation();

// Makes the location the one played and the current one (null: none); a location loading no longer stands
// in for it.
void SetCurrentLocation(Location* location);
// The location being played, whatever location is loading; null when none.
Location* PlayedLocation();
// A location that goes away: neither played nor standing in as current any more.
void ForgetCurrentLocation(const Location* location);
// For its lifetime the location stands in as the current one, as it loads or takes back a saved state; the
// location played stays. Scopes nest; entering a location (SetCurrentLocation) ends the standing in.
class CurrentWhileLoading {
public:
    explicit CurrentWhileLoading(Location* location);
    ~CurrentWhileLoading();
    CurrentWhileLoading(const CurrentWhileLoading&) = delete;
    CurrentWhileLoading& operator=(const CurrentWhileLoading&) = delete;

private:
    Location* outer;
};

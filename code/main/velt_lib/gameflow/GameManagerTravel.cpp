// The game manager's travel: entering loaded locations, the journey a teleport or a script asks for (made
// at the next update), the ageing of locations left behind, the available locations and the town portal.

#include <algorithm>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/InputFrame.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedLists.h"
#include "gameflow/WorldState.h"
#include "graphics/Background.h"
#include "gui/GuiManager.h"
#include "gui_game/HudRules.h"
#include "gui_game/TeleportMenu.h"
#include "location/CurrentLocation.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationSwitch.h"
#include "location_objects/Portal.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptCallOuts.h"

namespace {

// The teleports of the location in their order.
std::vector<DevTeleport*> TeleportsOf(Location* location) {
    std::vector<DevObjectView*> views;
    std::vector<DevTeleport*> teleports;
    if (!location) return teleports;
    location->DevObjects().Collect(kDevTeleport, views);
    for (DevObjectView* view : views)
        if (auto* teleport = dynamic_cast<DevTeleport*>(view)) teleports.push_back(teleport);
    return teleports;
}

void OnPortalReturnFinished(DevTeleport& /*teleport*/) { game.Travel().ClosePortalsAtNextUpdate(); }

}  // namespace

Location* GameManager::SwitchTo(const char* path, const LocationState* state, bool storePrevious) {
    const int index = IndexOf(path);
    if (index < 0) return LoadLocation(path, 0, 0, state, storePrevious);
    LoadedLocation& entry = locations[static_cast<size_t>(index)];
    if (state && entry.needsRestore) RestoreLocationState(entry.location.get(), state);
    EnterLoaded(index, state, storePrevious);
    return Current();
}

void GameManager::RestoreLocationState(Location* location, const LocationState* state) {
    if (!location || !state) return;
    InputFrame::Pass().SpendAll();
    CurrentWhileLoading restoring(location);
    location->Files().RestoreState(*state);
    const int index = IndexOfLocation(location);
    if (index >= 0) locations[static_cast<size_t>(index)].needsRestore = false;
}

void GameManager::EndBusyTeleports(Location* location) {
    for (DevTeleport* teleport : TeleportsOf(location))
        if (teleport->IsBusy()) teleport->End();
}

void GameManager::PlacePortalFor(Location* location) {
    const char* path = LoadedPath(location);
    const PortalRecord* record = travel.FindPortal(path);
    if (!record) return;
    const Vector3* position = record->pos ? &*record->pos : nullptr;
    DevObject* placed = PlacePortal(*location, position, record->posName ? record->posName->c_str() : nullptr,
                                    record->dest ? record->dest->c_str() : nullptr);
    // The way back into the location where the portal was opened closes both ends once it is done.
    if (auto* teleport = dynamic_cast<DevTeleport*>(placed); teleport && record == travel.Portal(0))
        teleport->SetFinishCallback(OnPortalReturnFinished);
}

void GameManager::EnterLoaded(int index, const LocationState* /*state*/, bool storePrevious) {
    if (index < 0 || index >= LoadedCount()) return;
    InputFrame::Pass().SpendAll();
    gui.HideAll();
    Location* previous = Current();
    EndBusyTeleports(previous);
    Location* next = Loaded(index);
    const Travel::Journey& journey = travel.PendingJourney();

    // The traveller, found while the location left is still the current one: the hero, whoever started the
    // journey (a script's jump of an idle teleport, or another actor the teleport took).
    std::vector<GameObject*> travellers;
    if (previous && previous != next && !journey.target.empty())
        if (GameObject* hero = GetHero()) travellers.push_back(hero);

    currentIndex = index;
    SetCurrentLocation(next);
    PlacePortalFor(next);
    background.SetClearColor(next->Look().bkgColor);

    // The arrival teleport: of the carried quick flag, leading back to where the journey began.
    DevTeleport* arrival = nullptr;
    if (!journey.target.empty() && !journey.arrivalPoint) {
        for (DevTeleport* teleport : TeleportsOf(next)) {
            if ((teleport->quick ? 1 : 0) != journey.arrivalGroup) continue;
            const bool matches =
                journey.arrivalKey ? EqualNoCase(teleport->destName, *journey.arrivalKey) : teleport->destName.empty();
            if (matches) {
                arrival = teleport;
                break;
            }
        }
    }

    if (previous && previous != next) {
        for (GameObject* traveller : travellers) {
            traveller->ClearAttachedParticles();
            if (previous->CurrentObject() == traveller) previous->SetCurrentObject(nullptr);
            if (previous->Camera().tracedId == traveller->id.Value()) previous->Camera().tracedId = -1;
            previous->Objects()->Remove(traveller, false);
        }
    }
    // The location left is remembered as the travellers left it.
    if (previous && storePrevious) {
        const char* previousPath = LoadedPath(previous);
        worldState->StoreLocation(*previous, previousPath ? previousPath : previous->Path());
    }
    if (previous && previous != next) {
        TakeCurrentObject(*next, previous);
        previous->Stop();
    }

    Vector3 position;
    if (journey.arrivalPoint)
        position = next->DevObjects().PointPosition(journey.arrivalPoint->c_str());
    else if (arrival)
        position = arrival->GetPosition();
    for (GameObject* traveller : travellers) {
        next->Objects()->Add(traveller, -1);
        if (traveller->kind & kKindObject3D) {
            traveller->OnEnterLocation(next->GetName());
            traveller->Place(position.x, position.y, position.z);
        }
    }
    GameObject* first = travellers.empty() ? nullptr : travellers.front();
    // The camera follows the hero at an arrival point too, or the new location would lose its hero.
    if (first) next->Camera().tracedId = first->id.Value();
    if (arrival) {
        arrival->SetTraveller(first && (first->kind & kKindActor) ? first : nullptr);
        arrival->Begin(DevTeleport::kArriving, nullptr);
    }
    travel.ArrivalPointReached();
    // The quests, dialogs and talk topics hear of the visit, and the location starts; then the enemies meet
    // the player at the level the locations visited before could have given, and what they are worth counts
    // for this location at its first visit.
    progress.HearOfVisit(next->GetName());
    CallHudClear();
    next->Start();
    const int32_t worth = enemyScaling.ScaleEnemies(*next, progress.VisitedValueSum(), progress.VisitedFraction());
    const char* path = LoadedPath(next);
    progress.RecordVisited(next->GetName(), path ? path : next->Path(), worth);
    // The shown windows hear again that they are shown; the gamma comes back from dark over 0.2 s.
    gui.RefireVisibility();
    const float gamma = background.Gamma().target[1];
    background.SetGammaValue(1, -1.0f, 0);
    background.SetGammaValue(1, gamma, 0.2f);
    // Who in the location has a quest or something to say.
    RefreshTalkAlert(gui);
    // A journey that moved the hero arms the autosave; the update of the arrival already counts.
    session.ArmAutoSave(!travellers.empty());
    RequestTimerReset();
}

void GameManager::DropLoaded(int index) {
    if (index < 0 || index >= LoadedCount()) return;
    InputFrame::Pass().SpendAll();
    std::unique_ptr<Location> location = std::move(locations[static_cast<size_t>(index)].location);
    locations.erase(locations.begin() + index);
    if (location.get() == Current()) {
        EndBusyTeleports(location.get());
        location->Stop();
        SetCurrentLocation(nullptr);
        background.SetClearColor(0);
    }
    travel.ForgetTravellerHome(location.get());
    ForgetCurrentLocation(location.get());
    if (location.get() == updating)
        retired.push_back(std::move(location));
    else
        location->Free();
    currentIndex = IndexOfLocation(Current());
}

void GameManager::FreeRetired() {
    std::vector<std::unique_ptr<Location>> gone;
    gone.swap(retired);
    for (auto& location : gone) location->Free();
}

void GameManager::DropLocation(Location* location) { DropLoaded(IndexOfLocation(location)); }

void GameManager::AgeLocations() {
    for (size_t i = locations.size(); i-- > 0;) {
        LoadedLocation& entry = locations[i];
        if (entry.location.get() == Current() || entry.location->Files().persistent) continue;
        if (--entry.age <= 0) DropLoaded(static_cast<int>(i));
    }
}

void GameManager::FreeLocations() {
    ClearPortals();
    enemyScaling.ClearKept();
    while (!locations.empty()) DropLoaded(LoadedCount() - 1);
    // Called from a handler inside a location's update (a new game started from a script), the location that
    // runs is only retired: the update frees it when it is over.
    if (!updating) FreeRetired();
    currentIndex = -1;
    SetCurrentLocation(nullptr);
    travel.ClearAvailable();
    progress.Forget();
    travel.EndJourney();
    worldState->Clear();
    session.DisarmAutoSave();
}

void GameManager::Shutdown() {
    FreeLocations();
    ClearConfig();
}

void GameManager::NextLocation() {
    const int count = LoadedCount();
    if (count < 2) return;
    EnterLoaded((currentIndex + 1) % count, nullptr, false);
}

void GameManager::PreviousLocation() {
    const int count = LoadedCount();
    if (count < 2) return;
    EnterLoaded((currentIndex + count - 1) % count, nullptr, false);
}

void GameManager::DropCurrentLocation() {
    const int index = currentIndex;
    if (index < 0) return;
    DropLoaded(index);
    if (LoadedCount() > 0) EnterLoaded(std::min(index, LoadedCount() - 1), nullptr, false);
}

Location* GameManager::Current() const { return PlayedLocation(); }

bool GameManager::IsPlaying() const { return Current() && locationUpdateEnabled; }

GameObject* GameManager::GetHero() const {
    Location* current = Current();
    return current ? current->Camera().TracedActor() : nullptr;
}

void GameManager::RequestTeleport(const char* target, const char* point, int group) {
    if (!target || !*target) return;
    Location* current = Current();
    if (current && EqualNoCase(LoadedPath(current) ? LoadedPath(current) : "", target)) return;
    travel.RequestJourney(target, point, group);
}

void GameManager::RequestTeleportFrom(const DevTeleport& teleport) {
    if (teleport.travelDest.empty()) return;
    Location* home = teleport.HomeLocation();
    const char* homePath = LoadedPath(home);
    std::optional<std::string> arrivalKey;
    if (!teleport.destName.empty() && homePath) arrivalKey = homePath;
    travel.RequestJourneyFrom(teleport.travelDest, std::move(arrivalKey), teleport.quick, home, teleport.TravellerId());
}

void GameManager::EnterLocation(const char* target) {
    Location* entered = SwitchTo(target, worldState->FindLocation(target), true);
    const int index = IndexOfLocation(entered);
    if (index >= 0) locations[static_cast<size_t>(index)].age = 2;
}

void GameManager::AddAvailableFrom(Location* location) {
    if (!location) return;
    // A location still loading (its open teleports come active as they are read) is not listed yet: its file
    // is the path it is loaded from, never the folder it lies in.
    const char* path = location == loadingLocation ? loadingPath.c_str() : LoadedPath(location);
    travel.AddAvailable(location->GetName(), path ? path : location->Path(), location->BioName());
}

void GameManager::AddVisitedFrom(Location* location, int32_t value) {
    if (!location) return;
    const char* path = LoadedPath(location);
    progress.AddVisited(location->GetName(), path ? path : location->Path(), value);
}

bool GameManager::IsAwayFromVillage() const {
    const std::string& village = travel.Village();
    Location* current = Current();
    return current && !village.empty() && !EqualNoCase(LoadedPath(current) ? LoadedPath(current) : "", village);
}

DevTeleport* GameManager::OpenPortal(const Vector3& position) {
    if (!IsAwayFromVillage()) return nullptr;
    ClearPortals();
    Location* current = Current();
    travel.RecordPortals(LoadedPath(current), position);
    return dynamic_cast<DevTeleport*>(PlacePortalAt(*current, position, travel.Village().c_str()));
}

void GameManager::OpenPortalAndEnter(const Vector3& position) {
    if (DevTeleport* teleport = OpenPortal(position)) teleport->StartDirect(GetHero());
}

void GameManager::ClearPortals() {
    for (LoadedLocation& entry : locations) RemovePortal(*entry.location);
    travel.ForgetPortals();
}

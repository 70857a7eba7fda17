// The travel records: the locations the teleports offer, the town portal's two ends and where the
// configuration puts them, the journey asked for, and their sections of a save.

#include <algorithm>
#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedLists.h"
#include "gameflow/WorldState.h"
#include "gameflow/WorldStateSections.h"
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

// Only the keys that are present change their field. A second configuration read on top of a first
// thus overrides just what it names, and of a key given twice the last counts. ClearConfig is what
// removes values left from before.
void Travel::ReadConfig(const ParconList* root) {
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        std::string* target = std::strcmp(key, "village") == 0       ? &village
                              : std::strcmp(key, "portalPoint") == 0 ? &portalPoint
                              : std::strcmp(key, "portalGroup") == 0 ? &portalGroup
                                                                     : nullptr;
        if (target) *target = values.NextString(false, "");
    }
}

// Sets every field of the journey, so nothing of an earlier request, such as a teleport's
// traveller, survives into this one. The target must not be null, as it is assigned to a string;
// an empty one leaves no journey pending.
void Travel::RequestJourney(const char* target, const char* point, int group) {
    journey.target = target;
    // Null means no named point, while an empty string still counts as a point given.
    journey.arrivalPoint = point ? std::optional<std::string>(point) : std::nullopt;
    journey.arrivalKey.reset();
    journey.arrivalGroup = group;
    journey.fromTeleport = false;
    journey.travellerHome = nullptr;
    journey.travellerId = GameObjectId();
}

void Travel::RequestJourneyFrom(const std::string& target, std::optional<std::string> arrivalKey, bool quick,
                                Location* travellerHome, GameObjectId travellerId) {
    // The counterpart of RequestJourney: here the named point is dropped and the arrival is
    // described by key and group instead.
    journey.target = target;
    journey.arrivalPoint.reset();
    journey.arrivalKey = std::move(arrivalKey);
    journey.arrivalGroup = quick ? 1 : 0;
    journey.fromTeleport = true;
    // Home and id are set as a pair because the id means something only in that location.
    // ForgetTravellerHome later nulls the home alone, so the id must not be used without it.
    journey.travellerHome = travellerHome;
    journey.travellerId = travellerId;
}

void Travel::EndJourney() {
    // The empty target is what makes JourneyPending false. The group keeps its old value, which
    // does no harm since both requests set it anew.
    journey.target.clear();
    journey.arrivalKey.reset();
    journey.arrivalPoint.reset();
    journey.fromTeleport = false;
    journey.travellerHome = nullptr;
    journey.travellerId = GameObjectId();
}

void Travel::AddAvailable(const char* name, const char* file, const char* bio) {
    if (!name || !file) return;
    // The binary search relies on the list being sorted by CompareNoCase, so names must enter
    // through here and not be edited in place.
    auto at = std::lower_bound(
        available.begin(), available.end(), name,
        [](const LocationEntry& entry, const char* key) { return CompareNoCase(entry.name, key) < 0; });
    LocationEntry entry{name, file, bio ? bio : ""};
    // A name already listed is replaced whole, spelling included: adding "ARN" to a list holding
    // "Arn" leaves one entry, named "ARN".
    if (at != available.end() && EqualNoCase(at->name, name))
        *at = std::move(entry);
    else
        available.insert(at, std::move(entry));
}

void Travel::RenameAvailable(const char* oldName, const char* newName) {
    if (!oldName) return;
    auto at = std::find_if(available.begin(), available.end(),
                           [&](const LocationEntry& entry) { return EqualNoCase(entry.name, oldName); });
    if (at == available.end()) return;
    // The file and bio are moved out first, because the erase destroys the entry and invalidates
    // the iterator.
    const LocationEntry taken = std::move(*at);
    available.erase(at);
    // Joining through AddAvailable puts the new name at its sorted place; another entry already of
    // that name is replaced.
    AddAvailable(newName, taken.file.c_str(), taken.bio.empty() ? nullptr : taken.bio.c_str());
}

void Travel::ListAvailableByBio(std::vector<BioGroup>* groups, std::vector<TeleportDestination>* noBio,
                                const char* excludeFile) const {
    for (const LocationEntry& entry : available) {
        if (excludeFile && EqualNoCase(entry.file, excludeFile)) continue;
        TeleportDestination destination{entry.name, entry.file};
        if (entry.bio.empty()) {
            if (noBio) noBio->push_back(std::move(destination));
            continue;
        }
        if (!groups) continue;
        // Groups passed in already filled are added to, so they must be sorted by name in any case
        // for this search to work.
        auto group =
            std::lower_bound(groups->begin(), groups->end(), entry.bio,
                             [](const BioGroup& g, const std::string& bio) { return CompareNoCase(g.name, bio) < 0; });
        // Inserting at the lower bound keeps the groups sorted, and the iterator is taken anew
        // because the insertion invalidates the old one. The first bio met gives the group its
        // spelling: "Forest" and then "forest" share the group "Forest".
        if (group == groups->end() || !EqualNoCase(group->name, entry.bio))
            group = groups->insert(group, BioGroup{entry.bio, {}});
        // As the available list is walked in name order, appending is enough to keep a new group's
        // entries in that order.
        group->entries.push_back(std::move(destination));
    }
}

void Travel::SetTownPortal(std::string villagePath, std::string point, std::string group) {
    village = std::move(villagePath);
    portalPoint = std::move(point);
    portalGroup = std::move(group);
}

// Portals already recorded are not touched: they hold their own copies of these names.
void Travel::ClearConfig() {
    village.clear();
    portalPoint.clear();
    portalGroup.clear();
}

void Travel::RecordPortals(const std::string& here, const Vector3& position) {
    // With here "a" and village "b", end 1 lies in "b" and leads to "a", and end 0 lies in "a" and
    // leads to "b". End 1 is placed by name, end 0 by position.
    portals[1] = std::make_unique<PortalRecord>(PortalRecord{village, here, portalPoint, std::nullopt});
    // An unset name, unlike an empty one, is left out of the save by WritePortal.
    if (portalPoint.empty()) portals[1]->posName.reset();
    portals[0] = std::make_unique<PortalRecord>(PortalRecord{here, village, std::nullopt, position});
}

void Travel::ForgetPortals() {
    portals[0].reset();
    portals[1].reset();
    // A closing still pending would otherwise apply to the next portals recorded.
    clearPortals = false;
}

bool Travel::BothPortalsOpen() const {
    // The location is tested besides the record because an end read from a save may lack it.
    return portals[0] && portals[1] && portals[0]->trn && portals[1]->trn && !clearPortals;
}

const Travel::PortalRecord* Travel::FindPortal(const char* path) const {
    if (!path) return nullptr;
    // End 0 is looked at first, so it wins if both ends lie in the same location. The pointer
    // returned stays owned by this object and is good only until that end is replaced or
    // forgotten.
    for (const auto& record : portals)
        if (record && record->trn && EqualNoCase(*record->trn, path)) return record.get();
    return nullptr;
}

void OpenTeleportDestinationMenu(DevTeleport& teleport, GameObject* traveller) {
    OpenTeleportMenu(teleport, traveller);
}

void Travel::WriteAvailable(ParconWriter& writer, std::vector<LocationEntry>* kept) const {
    // An empty list writes no section at all; RestoreAvailableSection turns the missing section
    // back into an empty list.
    if (available.empty()) return;
    writer.Begin("trnsAv", true);
    for (const LocationEntry& entry : available) {
        writer.Begin("av");
        // The order file, name, bio is the one ReadAvailable expects. The values have no keys, so
        // an empty bio is written too.
        writer.Text(entry.file);
        writer.Text(entry.name);
        writer.Text(entry.bio);
        writer.End();
        // Kept has to equal what parsing the text would give, because WorldState::Read skips the
        // parsing when the file is unchanged and uses the state in memory.
        if (kept)
            kept->push_back({ParconTextAsReadBack(entry.name.c_str()), ParconTextAsReadBack(entry.file.c_str()),
                             ParconTextAsReadBack(entry.bio.c_str())});
    }
    writer.End();
}

std::vector<Travel::LocationEntry> Travel::ReadAvailable(ParconCursor& list) {
    std::vector<LocationEntry> entries;
    ReadEntries(list, "av", [&](ParconCursor& item) {
        // The text gives the file before the name while LocationEntry starts with the name, hence
        // the two locals. Names met twice stay in the result until RestoreAvailable sorts them
        // out.
        std::string file = item.NextString(true, "");
        std::string entryName = item.NextString(true, "");
        entries.push_back({std::move(entryName), std::move(file), item.NextString(true, "")});
    });
    return entries;
}

void Travel::RestoreAvailable(const std::vector<LocationEntry>& entries) {
    // The entries must not be this object's own list, which is emptied here before they are read.
    ClearAvailable();
    for (const LocationEntry& entry : entries) {
        // AddAvailable lets a later entry replace an earlier one, so this test is what makes the
        // first win: "Arn" with file a and then "arn" with file b leaves file a.
        const bool present = std::any_of(available.begin(), available.end(),
                                         [&](const LocationEntry& have) { return EqualNoCase(have.name, entry.name); });
        if (!present) AddAvailable(entry.name.c_str(), entry.file.c_str(), entry.bio.c_str());
    }
}

void Travel::WritePortal(ParconWriter& writer, int which, PortalRecord* kept) const {
    // The end must be recorded, as it is used without a test; WritePortalSection asks
    // PortalsToSave before it calls.
    const PortalRecord& portal = *portals[which];
    writer.Begin(which == 0 ? "portal0" : "portal1", true);
    // The two arrays run in step, one index naming both the field and its key. A further text
    // needs an entry in each and a branch in ReadPortal.
    std::optional<std::string> PortalRecord::*const texts[] = {&PortalRecord::trn, &PortalRecord::dest,
                                                               &PortalRecord::posName};
    const char* const names[] = {"trn", "dest", "posName"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::optional<std::string>& value = portal.*texts[i];
        // An unset text is left out and so reads back as unset, while an empty one is written and
        // reads back as set.
        if (!value) continue;
        writer.Begin(names[i]);
        writer.Quoted(*value);
        writer.End();
        if (kept) kept->*texts[i] = ParconTextAsReadBack(value->c_str());
    }
    if (portal.pos) {
        writer.Begin("pos");
        for (float value : {portal.pos->x, portal.pos->y, portal.pos->z}) writer.Fixed(value, 3);
        writer.End();
        // The position is written with three decimals, so kept takes the shortened values and not
        // the exact ones.
        if (kept)
            kept->pos = Vector3{ParconFixedAsReadBack(portal.pos->x, 3), ParconFixedAsReadBack(portal.pos->y, 3),
                                ParconFixedAsReadBack(portal.pos->z, 3)};
    }
    writer.End();
}

// Each key may be missing, which leaves its field unset, and unknown keys are passed over. The
// result is a plain value, so reading changes nothing in the running game.
Travel::PortalRecord Travel::ReadPortal(ParconCursor& list) {
    PortalRecord portal;
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (!key) continue;
        if (std::strcmp(key, "trn") == 0)
            portal.trn = item.NextString(true, "");
        else if (std::strcmp(key, "dest") == 0)
            portal.dest = item.NextString(true, "");
        else if (std::strcmp(key, "posName") == 0)
            portal.posName = item.NextString(true, "");
        else if (std::strcmp(key, "pos") == 0)
            portal.pos = ReadParconVector(item);
    }
    return portal;
}

void Travel::RestorePortal(int which, const PortalRecord* record) {
    // The end gets its own copy, leaving the staged record as it was. Without a record the old end
    // stays, so clearing it beforehand is up to the caller.
    if (record) portals[which] = std::make_unique<PortalRecord>(*record);
}

namespace {

using AvailableEntries = std::vector<Travel::LocationEntry>;

void WriteAvailableSection(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    game.Travel().WriteAvailable(writer, kept ? &StageValue<AvailableEntries>(*kept) : nullptr);
}

void ReadAvailableSection(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    // A section given twice adds up here, and RestoreAvailable settles the names that repeat.
    AppendEntries(StageValue<AvailableEntries>(staged), Travel::ReadAvailable(list));
}

void RestoreAvailableSection(const StagedSection* staged) {
    // A save without this section restores an empty list, so locations of the game played before
    // do not linger.
    game.Travel().RestoreAvailable(StagedOrEmpty<AvailableEntries>(staged));
}

// Both ends or none: a save keeps the portals only while the way back is still to be taken.
template <int Which>
void WritePortalSection(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    if (game.PortalsToSave())
        game.Travel().WritePortal(writer, Which, kept ? &StageValue<Travel::PortalRecord>(*kept) : nullptr);
}

// The later of an end given twice.
template <int Which>
void ReadPortalSection(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    StageValue<Travel::PortalRecord>(staged) = Travel::ReadPortal(list);
}

// The portals open close as the first end is restored; the ends the save records replace them (none: none).
template <int Which>
void RestorePortalSection(const StagedSection* staged) {
    // Only the first end clears: doing it for the second as well would wipe the end just restored.
    // This needs portal0 to be restored before portal1.
    if (Which == 0) game.ClearPortals();
    game.Travel().RestorePortal(Which, StagedValue<Travel::PortalRecord>(staged));
}

}  // namespace

void RegisterTravelSections() {
    // Each row's key has to match the one its writer passes to Begin, since ReadTree hands a list
    // to its section by that key. The rows are static and so outlive this call.
    static constexpr SaveSectionKind kKinds[] = {
        {"trnsAv", 10, 10, WriteAvailableSection, ReadAvailableSection, RestoreAvailableSection},
        {"portal0", 60, 0, WritePortalSection<0>, ReadPortalSection<0>, RestorePortalSection<0>},
        {"portal1", 61, 1, WritePortalSection<1>, ReadPortalSection<1>, RestorePortalSection<1>},
    };
    RegisterSaveSections(kKinds);
}

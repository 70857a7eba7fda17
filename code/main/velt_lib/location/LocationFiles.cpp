// The location's side files (the walk area with the squares' links), the finish of a load, and the
// installing of saved files with their backups.

#include "location/LocationFiles.h"

#include <array>
#include <functional>

#include "audio/SoundSystem.h"
#include "foundation/FileStream.h"
#include "foundation/GameFileWriter.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/StringStream.h"
#include "foundation/WholeFile.h"
#include "location/LocationFileSite.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "location/LocationWalkArea.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjects.h"
#include "location/TerrainGrid.h"
#include "location/TerrainRect.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/ObjectEffects.h"

namespace {

constexpr const char* kExtensions[kNumLocationFileKinds] = {"trn", "col", "area", "dyn"};
// Larger location files than this are no location's.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

// The file name of a game path (after its last separator of either kind) without its extension.
std::string FileStem(const char* path) {
    std::string name = path ? path : "";
    if (const size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

// Writes the bytes whole.
std::function<bool(DataStream*)> BytesWriter(const std::string& bytes) {
    return [&bytes](DataStream* stream) {
        stream->Write(bytes.data(), static_cast<int>(bytes.size()));
        return true;
    };
}

}  // namespace

std::string LocationImageBackupPath(const char* path) {
    const std::string text = path ? path : "";
    const size_t slash = text.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : text.substr(0, slash + 1)) + "_old_image.tga";
}

bool KeepLocationBackup(const char* current, const char* backup) {
    std::string previous;
    return !LoadTextFile(current, &previous, kMaxFileBytes) ||
           ReplaceGameFile(backup, BytesWriter(previous)) == GameWrite::kWritten;
}

LocationFiles::LocationFiles(LocationFileSite& location, StandardCamera& camera) : camera(camera), location(location) {}

void LocationFiles::ResetSettings() {
    location.Look().bkgColor = 0;
    location.Look().fog = LocationFog{};
    persistent = available = false;
    highScarp = 0;
    walkByMouse = 0;
    location.SetMusicName(nullptr);
    location.SetLocalName(nullptr);
    location.SetBioName(nullptr);
    mapEdgeTexture.clear();
    mapCornerTexture.clear();
    mapWaterTexture.clear();
    fileName.clear();
    location.SetShortName("");
    camera.Init();
    heightRatio = 0;
    location.Look().activeTextureGroup = -1;
}

bool LocationFiles::ReadAreaFile(const std::string& bytes, const char* path) {
    FileStream stream;
    stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
    Area& area = location.WalkArea().area;
    if (!area.Load(&stream)) {
        if (appLog) appLog->Printf("Walk area file \"%s\" left out: its walk area cannot be read\n", path);
        return false;
    }
    location.WalkArea().linked = 1;
    auto& rects = location.Grid().Rects();
    const int triangles = area.triangles.Count();
    auto triangleAt = [&](int32_t index) -> AreaTriangle* {
        return index >= 0 && index < triangles ? &area.triangles[index] : nullptr;
    };
    const size_t left = static_cast<size_t>(stream.Size() - stream.Tell());
    constexpr size_t kRecordBytes = 9;
    // The file is only taken when it holds one link record per square of this grid: a file made for another
    // grid (a new location borrowing a file's side files) would link squares to triangles elsewhere.
    const bool linksFit = left == rects.size() * kRecordBytes || left == rects.size() * kRecordBytes + 1;
    if (left > 0 && !linksFit) {
        // Then the walk area is another grid's too: the location builds its own.
        if (appLog)
            appLog->Printf("Walk area file \"%s\" left out: it is not for a grid of %zu squares\n", path, rects.size());
        area.Clear();
        location.WalkArea().linked = 0;
        return false;
    }
    if (linksFit) {
        for (auto& rect : rects) {
            const int32_t first = stream.ReadI32(), second = stream.ReadI32();
            const uint8_t flags = stream.ReadU8();
            rect->WalkLeaf().pTriangle1 = triangleAt(first);
            rect->WalkLeaf().pTriangle2 = triangleAt(second);
            rect->SetWalkTriangles(rect->WalkLeaf().pTriangle1 ? first : -1, rect->WalkLeaf().pTriangle2 ? second : -1);
            rect->LinkWalkTriangles();
            for (int k = 0; k < 4; ++k) rect->SetOpenSide(k, (flags >> k) & 1);
        }
        walkByMouse = stream.Tell() < stream.Size() ? stream.ReadU8() : 0;
    } else {
        walkByMouse = 0;
    }
    // The walk tree's boxes from the surfaces just linked, as a built walk area takes them.
    if (TerrainGrid& grid = location.Grid(); grid.WalkTree()) grid.WalkTree()->UpdateBounds();
    return true;
}

bool LocationFiles::LoadAreaFile(const char* path) {
    std::string bytes;
    if (!LoadTextFile(path, &bytes, kMaxFileBytes)) return false;
    return ReadAreaFile(bytes, path);
}

std::string LocationFiles::AreaFileBytes() const {
    StringStream stream;
    location.WalkArea().area.Save(&stream);
    for (const auto& rect : location.Grid().Rects()) {
        stream.WriteI32(rect->WalkLeaf().pTriangle1 ? rect->WalkTriangleIndex1() : -1);
        stream.WriteI32(rect->WalkLeaf().pTriangle2 ? rect->WalkTriangleIndex2() : -1);
        uint8_t flags = 0;
        for (int k = 0; k < 4; ++k) flags |= static_cast<uint8_t>((rect->OpenSides()[k] ? 1 : 0) << k);
        stream.WriteU8(flags);
    }
    stream.WriteU8(walkByMouse);
    return stream.bytes;
}

void LocationFiles::ApplyStaticRecord(PlacedObject* object, const LocationState& state) {
    S_OBJ* record = state.FindStatic(object->loadId);
    if (!record) return;
    record->pLocationObject = object;
    record->restoredId = object->locationId.Value();
    object->RestoreState(*record);
}

void LocationFiles::ShowStateRectsOnMap(const LocationState& state, bool hideOthers) {
    auto& rects = location.Grid().Rects();
    if (hideOthers)
        for (auto& rect : rects) rect->SetRevealed(false);
    for (int32_t index : state.rectsOnMapVis)
        if (index >= 0 && static_cast<size_t>(index) < rects.size())
            rects[static_cast<size_t>(index)]->SetRevealed(true);
}

void LocationFiles::RefreshAfterLoad(bool colLoaded, const LocationState* state, bool reentering) {
    // With the light file read, the colours it gave stay (keep-lighting); entering again skips what stands, and
    // with a saved state the trigger areas learn who is already inside. By index: a teleport's refresh runs its
    // script, which may change the lists.
    for (auto* list : {&location.Placed().objects, &location.Placed().devModels})
        for (size_t i = 0; i < list->size(); ++i) (*list)[i]->Refresh(colLoaded ? 1 : 0, state, reentering);
    location.Placed().renderListDirty = 1;
    if (!state) return;
    camera.SetPositionDirection(state->cameraPosition, state->cameraDirection);
    camera.tracedId = -1;
    for (const auto& record : state->dynamicRecords) {
        if (state->tracedSavedId != 0 && record->savedId == state->tracedSavedId && record->pObject)
            camera.tracedId = record->pObject->id.Value();
    }
    for (const auto& record : state->staticRecords)
        if (record) record->pLocationObject = nullptr;
    for (const auto& record : state->dynamicRecords) record->pObject = nullptr;
}

void LocationFiles::RestoreState(const LocationState& state) {
    // The sounds the restore makes belong to this location's set.
    const LoadingSoundSet sounds(&location.Sounds());
    const std::string picture = StripExtension(fileName);
    if (locationLoadHooks.showLoadScreen)
        locationLoadHooks.showLoadScreen(fileName.empty() ? nullptr : picture.c_str(), 2);
    // What ran while the location was left goes: this frame's lists and what was under the mouse, who stood
    // in the trigger areas, its game objects and their links, its effects.
    location.ClearFrameLists();
    for (auto* list : {&location.Placed().objects, &location.Placed().devModels})
        for (PlacedObject* object : *list) object->ResetTriggers();
    for (const auto& object : location.DevObjects().objects) object->ResetTriggers();
    for (auto& rect : location.Grid().Rects()) rect->FreeGameObjects();
    if (GoList* objects = location.Objects()) {
        objects->RemoveActors();
        objects->Clear();
    }
    if (EffectListView* effects = location.Effects()) effects->Clear();
    if (locationLoadHooks.requestTimerReset) locationLoadHooks.requestTimerReset();
    for (auto* list : {&location.Placed().objects, &location.Placed().devModels}) {
        for (PlacedObject* object : *list) {
            object->ResetState();
            if (object->loadId != 0) ApplyStaticRecord(object, state);
        }
    }
    ShowStateRectsOnMap(state, true);
    if (GoList* objects = location.Objects()) objects->RestoreObjects(state);
    RefreshAfterLoad(true, &state, true);
    pendingRestore = 0;
}

bool LocationFiles::Save(const char* path, bool compact, LocationSaveReport* report) {
    LocationSaveReport local;
    LocationSaveReport& result = report ? *report : local;
    result = LocationSaveReport{};
    Texts texts;
    if (!path || !MakeTexts(compact, &texts)) return false;
    std::array<const std::string*, kNumLocationFileKinds> contents = {&texts.trn, &texts.col, &texts.area, nullptr};
    std::string objects;
    if (const GoList* list = location.Objects()) {
        objects = list->SaveText();
        contents[kDynFile] = &objects;
    }
    // The files are one set: its folder is settled before anything is written, in the game folder where the
    // location is read from (never the data home, where nothing reads it), and every new file and backup is
    // written aside before any is installed. Where one cannot be, none is, and the old set stays whole.
    const bool installed = InstallFiles(path, contents);
    // The save took its time: the frame after it does not count it.
    if (locationLoadHooks.requestTimerReset) locationLoadHooks.requestTimerReset();
    if (installed)
        for (int kind = 0; kind < kNumLocationFileKinds; ++kind)
            result.installed[kind] = contents[static_cast<size_t>(kind)] != nullptr;
    return installed;
}

bool LocationFiles::InstallFiles(const char* path,
                                 const std::array<const std::string*, kNumLocationFileKinds>& contents) {
    GameWriteOptions options;
    options.dataHome = false;
    GameFileSet files(path, options);
    if (files.Folder() != GameWrite::kWritten) {
        if (appLog)
            appLog->Printf("Location \"%s\" not saved: its folder cannot be written; the old files stay\n", path);
        return false;
    }
    const std::string stem = FileStem(path);
    for (int kind = 0; kind < kNumLocationFileKinds; ++kind) {
        if (!contents[static_cast<size_t>(kind)]) continue;
        const std::string current = stem + "." + kExtensions[kind];
        const std::string backup = std::string("_old.") + kExtensions[kind];
        std::string previous;
        const GameFileSet::Existing existing = files.ReadExisting(current.c_str(), &previous, kMaxFileBytes);
        const char* failed = nullptr;
        if (existing == GameFileSet::Existing::kUnreadable)
            failed = current.c_str();
        else if (existing == GameFileSet::Existing::kRead && !files.Stage(backup.c_str(), BytesWriter(previous)))
            failed = backup.c_str();
        else if (!files.Stage(current.c_str(), BytesWriter(*contents[static_cast<size_t>(kind)])))
            failed = current.c_str();
        if (failed) {
            if (appLog)
                appLog->Printf("Location \"%s\" not saved: \"%s/%s\" could not be written; the old files stay\n", path,
                               files.RealFolder().c_str(), failed);
            return false;
        }
    }
    if (!files.Commit()) {
        if (appLog)
            appLog->Printf("Location \"%s\" not saved: its files could not be installed; the old files stay\n", path);
        return false;
    }
    return true;
}

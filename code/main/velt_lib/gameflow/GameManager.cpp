/*
 * Runs the game manager's share of a frame, hands configuration values to the parts that own them,
 * draws the loading bar and registers the object classes. In a frame the current location updates
 * first, and a journey asked for meanwhile is made only afterwards, once that location's own code
 * has returned. LoadConfig sends two files in turn through ReadConfig, which offers the parsed
 * tree to one owner after another. DrawProgressBar uses none of the manager's state: it opens,
 * closes and presents a frame of its own.
 */
#include "gameflow/GameManager.h"

#include <algorithm>
#include <cstring>

#include "actors/ActorScript.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "actors/GameSettings.h"
#include "actors/KillSpeak.h"
#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/GameFileWriter.h"
#include "foundation/KeyMap.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "gameflow/EnemyScaling.h"
#include "gameflow/GameFrame.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Lights.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "gui_kit/GuiImage.h"
#include "items/ItemRecord.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location_objects/ModelState.h"
#include "objects/Chest.h"
#include "objects/GameObject.h"
#include "objects/MovingObject.h"
#include "objects/Object.h"
#include "objects/Object3D.h"
#include "objects/StateRecord.h"
#include "objects/ToDestroy.h"

GameManager game;

namespace {

constexpr char kDefaultSaveDir[] = "save";

// One of the session's media names, as the configuration gives it.
void SetMediaName(GameSession& session, std::string GameSession::MediaNames::*name, std::string value) {
    // The names are replaced as a whole, so a copy with one field changed keeps the names set by
    // earlier keys.
    GameSession::MediaNames names = session.Media();
    names.*name = std::move(value);
    session.SetMedia(std::move(names));
}

}  // namespace

void GameManager::Update(const InputFrame& input) {
    if (travel.PortalsClosing()) ClearPortals();
    if (CurrentLocation()) {
        updating = CurrentLocation();
        CurrentLocation()->Update(input, &commands);
        // Cleared before FreeRetired, so that the pointer never names a location already deleted.
        updating = nullptr;
        FreeRetired();
    }
    if (travel.JourneyPending()) {
        // A copy, so that the name handed to EnterLocation stays valid whatever the switch does to
        // the journey's record.
        const std::string target = travel.PendingJourney().target;
        EnterLocation(target.c_str());
        // The journey stays pending while EnterLocation runs and is closed only here. Ageing comes
        // last: the location just entered is then the current one and is spared, while the one
        // just left is counted.
        travel.EndJourney();
        AgeLocations();
    }
    UpdateGameState(input);
}

void GameManager::LoadConfig() {
    // The reset comes first, or it would wipe the light caps the files set.
    lightManager.Reset();
    ReadConfig("data\\config\\config.txt");
    ReadConfig(localTable.MakePath("config.txt").c_str());
}

void GameManager::ReadConfig(const char* path) {
    Parcon parcon;
    if (!parcon.Parse(path, false) || !parcon.root) return;
    keyMap.LoadConfig(parcon.root);
    ReadGameSettings(parcon.root);
    travel.ReadConfig(parcon.root);
    progress.ReadConfig(parcon.root);
    enemyScaling.ReadConfig(parcon.root);
    ReadMediaConfig(parcon.root);
    // Checked after the file's own keys, so that a "saveDir" there wins. Once the first file has
    // left "save" in place, the second changes it only by naming a folder itself.
    if (folders.SaveDir().empty()) folders.SetSaveDir(kDefaultSaveDir);
}

void GameManager::ReadMediaConfig(const ParconList* root) {
    // The lambdas capture nothing and get the manager as an argument, which lets one constant
    // table serve every call.
    static constexpr ParconKey<GameManager> kKeys[] = {
        // One count for both caps, or the cap with dynamic lights and the one without; an element that is
        // not a number counts as 0.
        {"maxLights",
         [](GameManager&, ParconCursor& values) {
             // The first number must be read before the second, being its fallback: 8 alone gives
             // 8 and 8, while 8 and 4 give 8 with dynamic lights and 4 without.
             const int32_t withDynamic = values.NextInt(false, 0);
             lightManager.SetMaxLights(withDynamic, values.NextIntOr(withDynamic));
         }},
        {"saveDir", [](GameManager& g, ParconCursor& values) { g.Saves().SetSaveDir(values.NextString(false, "")); }},
        {"introAvi",
         [](GameManager& g, ParconCursor& values) {
             SetMediaName(g.session, &GameSession::MediaNames::introAvi, NextLocalisedName(values));
         }},
        {"outroAvi",
         [](GameManager& g, ParconCursor& values) {
             SetMediaName(g.session, &GameSession::MediaNames::outroAvi, NextLocalisedName(values));
         }},
        {"introSound",
         [](GameManager& g, ParconCursor& values) {
             SetMediaName(g.session, &GameSession::MediaNames::introSound, values.NextString(false, ""));
         }},
        {"outroSound",
         [](GameManager& g, ParconCursor& values) {
             SetMediaName(g.session, &GameSession::MediaNames::outroSound, values.NextString(false, ""));
         }},
        {"mainTheme",
         [](GameManager& g, ParconCursor& values) {
             SetMediaName(g.session, &GameSession::MediaNames::mainTheme, values.NextString(false, ""));
         }},
    };
    // A key entered twice in the table stops the build.
    static_assert(ParconKeysUnique(kKeys));
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        // Elements without a list name are passed over.
        if (const char* key = values.ListName()) ReadParconKey(kKeys, *this, key, values);
    }
}

// The light caps are not touched here, since LoadConfig resets them itself. The emptied save
// folder lets the next ReadConfig apply its default again.
void GameManager::ClearConfig() {
    travel.ClearConfig();
    folders.Clear();
    session.SetMedia({});
    enemyScaling.charIncrMin = enemyScaling.charIncrMax = enemyScaling.energyDamIncr = 0;
    ClearGameSettings();
    progress.ClearConfig();
}

void DrawProgressBar(float percent, int centreX, int centreY, int width, int height, const char* background) {
    if (!renderDevice) return;
    // Not a number counts as none done.
    const float p = percent >= 0 ? std::min(percent, 100.0f) : 0.0f;
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
    if (renderDevice->BeginScene()) {
        DrawLoadPicture(background);
        Begin2D(0, 0);
        ApplyBlendingString("sa 1-sa");
        // Point sampling, and the GUI's remembered filter with it.
        ResetGuiTextureFilter();
        SetGuiTextureFilter(false);
        // The border takes two pixels on each side, hence the 4: a width of 204 at 50 percent
        // gives a fill of 100 pixels.
        const float fill = static_cast<float>(width - 4) * p / 100.0f;
        const Vector3 outer{static_cast<float>(centreX - width / 2), static_cast<float>(centreY - height / 2), 0};
        const Vector3 inner = outer + Vector3{1, 1, 0}, bar = outer + Vector3{2, 2, 0};
        renderDevice->SetTexture(0, 0);
        DrawQuad3D(&outer, static_cast<float>(width), static_cast<float>(height), 0xFF64645Au, nullptr);
        DrawQuad3D(&inner, static_cast<float>(width - 2), static_cast<float>(height - 2), 0xFF282828u, nullptr);
        if (fill > 0) {
            BindHealthBar();
            DrawQuad3D(&bar, fill, static_cast<float>(height - 4), 0xFFCDC8AAu, nullptr);
        }
        // Takes the bar's picture off stage 0 again before the label is drawn.
        renderDevice->SetTexture(0, 0);
        if (cFontSmall) {
            // The fraction is cut off, not rounded: 99.9 shows as 99%, and 100% appears only when
            // the bar is full.
            const int shown = static_cast<int>(p);
            // Measured with the same -2 and the same number as the drawing below, or the label
            // would sit off centre.
            const float textWidth = cFontSmall->TextWidth(-2.0f, "%d%%", shown);
            const Vector3 at{static_cast<float>(centreX) - textWidth / 2,
                             static_cast<float>(centreY) - cFontSmall->Height() / 2, 0};
            DrawTextf(cFontSmall, at, 1.0f, 1.0f, -2.0f, 0xFFFFFFFFu, "%d%%", shown);
        }
        End2D();
        renderDevice->EndScene();
    }
    // Outside the scene's block: when no scene could begin, the cleared frame is still presented.
    PresentFrame(true);
}

void RegisterScriptClasses() {
    RegisterObjectMethods();
    RegisterGameObjectMethods();
    RegisterObject3DMethods();
    RegisterToDestroyMethods();
    RegisterChestMethods();
    RegisterMovingObjectMethods();
    RegisterActorMethods();
}

// Must have run before a save is loaded: IsPlayable looks up the hero's class by name and refuses
// the save when it is not found.
void RegisterFactoryClasses() {
    RegisterActorClasses();
    RegisterItemClasses();
    // The saved games' record classes, by the library that owns each.
    RegisterObjectRecords();
    RegisterLocationObjectRecords();
    RegisterActorRecords();
    RegisterItemRecords();
}

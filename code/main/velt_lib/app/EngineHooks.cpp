#include "app/EngineHooks.h"

#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "actors/ItemView.h"
#include "actors/WalkingPath.h"
#include "app/AppShell.h"
#include "app/TarnMain.h"
#include "audio/AudioHooks.h"
#include "bindings/BindingsHooks.h"
#include "bindings/GameBindings.h"
#include "bindings/LocationBindings.h"
#include "bindings/ObjectBindings.h"
#include "collision/CDO.h"
#include "effects/ClothFunctions.h"
#include "effects/EffectEntries.h"
#include "effects/FxSound.h"
#include "effects/Lightning.h"
#include "effects/ModelLayer.h"
#include "effects/Particle.h"
#include "effects/ParticleFunctions.h"
#include "effects/PlacedEffectParts.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameflowHooks.h"
#include "gameflow/GuiCommands.h"
#include "gameflow/Quests.h"
#include "gameflow/Talk.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/FileChooser.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Lights.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiActorList.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/GuiPanels.h"
#include "gui_game/ItemPlaces.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevMouseAction.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/EditorInput.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "script/BackgroundFunctions.h"
#include "script/ScriptHooks.h"
#include "script/ScriptTasks.h"

void InstallEngineHooks() {
    InstallFoundationHooks();
    InstallGraphicsHooks();
    InstallAudioHooks();
    InstallScriptHooks();
    InstallModelsHooks();
    InstallObjectsHooks();
    InstallLocationHooks();
    InstallLocationObjectsHooks();
    InstallActorsHooks();
    InstallGameflowHooks();
}

void InstallFoundationHooks() {
    foundationHooks.resetFrameTimer = ResetFrameTimer;
    foundationHooks.resolvePositionName = ResolvePointName;
    foundationHooks.consoleLine = CheckConsoleCode;
}

void InstallGraphicsHooks() {
    displayModeHooks.requestTimerReset = ResetFrameTimer;
    displayModeHooks.presentFrame = PresentFrame;
    // A change with many textures to bring back shows the load screen (and the scripts' waiting text) first.
    displayModeHooks.showLoadScreen = [] { ShowLoadScreen("data\\bitmap\\load_screen", 2, "C_DrawTextWait"); };
    textureCacheHooks.isScriptTaskRunning = IsScriptTaskRunning;
    backgroundHooks.fullscreenBitmapShown = [] { return fullscreenBitmap != nullptr; };
    backgroundHooks.enableLocation = [](bool enable) {
        if (CurrentLocation()) CurrentLocation()->Enable(enable);
    };
    displayModeHooks.locationModeChanged = [] {
        if (CurrentLocation()) CurrentLocation()->OnDisplayModeChanged();
    };
    backgroundHooks.reloadLocation = [](const char* path) { game.ReloadLocation(path, 0, 0); };
    // the current location's camera
    standardCameraHooks.currentLocation = []() -> CameraLocation* {
        return CurrentLocation() ? &CurrentLocation()->CameraView() : nullptr;
    };
    drawingHooks.gameCameraEye = [](Vector3* out) {
        if (!CurrentLocation()) return false;
        *out = CurrentLocation()->Camera().Position();
        return true;
    };
    backgroundPassHooks.fillParticleBuffers = FillParticleSystemBuffers;
}

void InstallAudioHooks() {
    // Samples are placed from the current location's camera focus, facing the camera's view (the OpenAL
    // listener stands 50 units nearer the camera: Location::Listener).
    soundHooks.listener = [](Vector3* point, Vector3* direction) {
        if (!CurrentLocation()) return false;
        StandardCamera& camera = CurrentLocation()->Camera();
        *point = camera.FocusPoint();
        *direction = camera.Direction();
        return true;
    };
}

void InstallScriptHooks() {
    scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCollision] = CDOScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCloth] = ClothScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupParticle] = ParticleScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupSnow] = SnowScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupRain] = RainScriptFunctions();
    scriptHostHooks.requestExit = RequestExit;
    // the game functions' render pass on demand
    displayBindingHooks.renderFrame = [](bool present) {
        FrameDriver frame;
        const RenderedFrame rendered = RenderFrame(frame);
        if (present) PresentRenderedFrame(rendered);
    };
}

void InstallModelsHooks() {
    // The location their light and shadows come from, the light manager's software lights for their tint,
    // the effects' sounds, and the location objects a placed model makes.
    staticModelHooks.currentLocation = CurrentLocationForModels;
    staticModelHooks.lightCount = [](const LightManager* lights) {
        return static_cast<int>(lights->NearSoftLights().size());
    };
    staticModelHooks.tintColor = [](const LightManager* lights, const Vector3& world, uint32_t colour) {
        return lights->TintColor(world, colour);
    };
    staticModelHooks.newModelSound = NewFxSound;
    staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
    staticModelHooks.locationEditorEnabled = [] { return locationEditorEnabled != 0; };
    placedModelHooks.newTrigger = NewAreaTrigger;
    placedModelHooks.newExtendedModel = NewExtendedModel;
    // The models' effect events: the class cache and the effect classes.
    modelHooks.getFxClass = GetFxClass;
    modelHooks.releaseFxClass = ReleaseFxClass;
    modelHooks.spawnFx = SpawnModelFx;
}

void InstallObjectsHooks() {
    // The game's progress bar and level, and what destroyable objects ask of the items.
    objectHooks.drawProgressBar = [](int percent, int centreX, int centreY, int width, int height,
                                     const char* background) {
        DrawLoadProgress(percent, centreX, centreY, width, height, background);
    };
    objectHooks.visitedFraction = [] { return game.Progress().VisitedFraction(); };
    objectHooks.rerollLoadedItem = RerollLoadedItem;
    objectHooks.dropItem = [](GameObject* object, const Vector3& position, const Vector3* toward) {
        auto* item = dynamic_cast<Item*>(object);
        return item && item->Drop(position, 50.0f, 2, toward);
    };
    objectHooks.rerollDropItem = RerollDropItem;
    objectHooks.generateItem = GenerateDropItem;
    objectEffectHooks.findModelLayer = [](const char* name) -> ObjectModelLayer* { return modelLayers.Find(name); };
    objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
    objectHooks.hologramLinkOf = [](GameObject* object) -> HologramLink* {
        auto* hologram = dynamic_cast<Hologram*>(object);
        return hologram ? &hologram->link : nullptr;
    };
    objectHooks.heroPosition = TracedActorPosition;
    objectHooks.bindHealthBar = BindHealthBar;
    objectHooks.onObjectKilled = [](GameObject* object) { game.Progress().OnObjectKilled(object); };
    // The game objects' effects: the class cache, the location's effect list and the effect classes.
    objectEffectHooks.createFx = CreateObjectFx;
    objectEffectHooks.spawnFx = SpawnObjectFx;
    objectEffectHooks.spawnNamed = SpawnNamedFx;
    objectEffectHooks.drawCylinder = DrawCylinderOnce;
    objectEffectHooks.newEffectList = NewEffectList;
    objectEffectHooks.resumeFx = ResumeSavedFx;
    objectEffectHooks.createEmitter = CreateObjectEmitter;
    objectEffectHooks.newParticles = NewPlacedParticles;
}

void InstallLocationHooks() {
    bridgeHooks.newBridge = NewBridge;
    actorAlertHooks.alert = AlertActor;
    // the game's light manager, and the HUD and mouse-over texts through the scripts
    locationHooks.lightManager = [] { return &lightManager; };
    locationHooks.hudText = CallHudText;
    locationHooks.mouseText = CallMouseText;
    // the editor's box selection in the location's passes; the map picture's frame, not presented
    locationHooks.drawBoxSelection = [](BoxSelection* selection, int pass) { selection->Draw(pass); };
    locationHooks.renderFrame = [] {
        if (!renderDevice) return;
        if (uint32_t flags = background.FrameClearFlags()) renderDevice->Clear(flags, background.ClearColor(), 1.0f, 0);
        FrameDriver frame;  // the game's frame stages keep no state of their own
        frame.Render(InputFrame::Pass());
    };
    locationHooks.pictureWindowsOnly = [](bool on) {
        if (on)
            gui.BeginSavePicture(true);
        else
            gui.EndSavePicture();
    };
    // the placed objects' kinds in the location's factory
    InstallLocationObjectHooks();
    locationLoadHooks.showLoadScreen = [](const char* picture, int frames) { ShowLoadScreen(picture, frames); };
    locationLoadHooks.holdLoadPicture = [](const char* picture) {
        if (picture)
            HoldLoadPicture(picture);
        else
            ReleaseLoadPicture();
    };
    locationLoadHooks.requestTimerReset = RequestTimerReset;
    locationLoadHooks.makeGroup = MakeLoadedGroup;
    locationLoadHooks.groupOf = GroupOfObject;
    locationLoadHooks.groupMembers = GroupMembersOf;
    locationLoadHooks.claimedByBridge = ClaimedByBridge;
    // the editor's frame: its box selection, its input and its switch of the hero
    locationFrameHooks.boxSelection = UpdateBoxSelection;
    locationFrameHooks.editorInput = EditorUpdate;
    // The editor's model chooser runs its own frames: the window pumped, the input sampled.
    static EngineFilePicker modelChooser(InputFrame::Devices(), [] {
        const bool running = EndFrameCheck();
        InputFrame::Devices().Sample();
        return running;
    });
    SetEditorFilePicker(&modelChooser);
    locationFrameHooks.refreshTracedActor = [](GameObject* actor) {
        if (actor->kind & kKindActor) static_cast<Actor*>(actor)->RefreshCharacteristics();
    };
    locationFrameHooks.heroChanged = [](const Location& location, GameObject* previous, GameObject* now) {
        game.Commands().OnHeroChanged(location, previous, now);
    };
    // the walking path the location editor edits
    editedPathHooks.update = [](WalkingPath& path, Location& location, const InputFrame& input) {
        path.UpdateEditor(location, input);
    };
    editedPathHooks.reset = [](WalkingPath& path) { path.ResetEdit(); };
    editedPathHooks.draw = [](WalkingPath& path, int pass) { path.Draw(pass); };
}

void InstallLocationObjectsHooks() {
    // teleports: the journey, the available locations and the destination menu through the game manager
    travelHooks.requestTeleportFrom = [](DevTeleport& teleport) { game.RequestTeleportFrom(teleport); };
    travelHooks.addAvailableFrom = [](Location* location) { game.AddAvailableFrom(location); };
    travelHooks.openDestinationMenu = OpenTeleportDestinationMenu;
    travelHooks.walkTo = [](GameObject* actor, const Vector3& point) {
        if (actor->kind & kKindActor) static_cast<Actor*>(actor)->Motion().WalkTo(point, 0.2f, false);
    };
    travelHooks.portalGroup = []() -> const char* {
        return game.Travel().PortalGroup().empty() ? nullptr : game.Travel().PortalGroup().c_str();
    };
}

void InstallActorsHooks() {
    // the pictures of the items they carry
    guiViewHooks.newItemPicture = NewItemPicture;
    // the panels the hero and the NPCs own
    guiPanelHooks.newPanel = NewGuiPanel;
    guiPanelHooks.forgetPanel = ForgetGuiPanel;
    guiPanelHooks.registerPanel = RegisterGuiPanel;
    guiPanelHooks.hideDocked = HideDockedPanels;
    guiPanelHooks.setCursorMode = [](uint32_t mode, bool set, bool notify) { gui.SetCursorMode(mode, set, notify); };
    guiPanelHooks.hideDockedAtEdges = HideDockedAtEdges;
    // the game's kinds of GUI objects and window classes (item places and pictures, quest and trader lists,
    // the warnings), before any GUI file is read
    RegisterGuiGameKinds();
    // the GUI asks whether a game is being played (a window over the scene then keeps the mouse from it)
    guiHooks.isPlaying = [] { return game.IsPlaying(); };
    // what the player does to the game through the windows (a gadget, a drop on the ground, a quick slot,
    // the items left at the mouse), and the hero's part of each GUI frame (quick-slot keys, owner, HUD)
    guiHooks.playerCommand = RunGuiPlayerCommand;
    guiHooks.heroEvent = RunGuiHeroEvent;
    // the talk lists fill from the quests and dialogs, and hand back the chosen line
    guiHooks.fillSpeakerList = FillSpeakerList;
    guiHooks.chooseQuest = ChooseQuestLine;
    guiHooks.chooseDialog = ChooseDialogLine;
    // the teleport menus list the available locations
    guiHooks.listAvailableByBio = [](std::vector<BioGroup>* groups, std::vector<TeleportDestination>* noBio,
                                     const char* excludeFile) {
        game.Travel().ListAvailableByBio(groups, noBio, excludeFile);
    };
    guiHooks.locationPath = [](const Location* location) { return game.LoadedPath(location); };
    // an item's hint names the quest that asks for it
    guiHooks.itemQuestName = [](const char* itemName) -> std::string {
        const Quest* quest = quests.QuestOfItem(itemName);
        return quest ? QuestList::TitleOf(*quest) : std::string();
    };
    // the town portal the hero's gadget opens
    actorGameHooks.isAwayFromVillage = [] { return game.IsAwayFromVillage(); };
    actorGameHooks.openPortalAndEnter = [](const Vector3& position) { game.OpenPortalAndEnter(position); };
    // talk's quests and dialogs, and their text windows
    actorGameHooks.collectQuests = CollectQuestTopics;
    actorGameHooks.collectDialogs = CollectDialogTopics;
    actorGameHooks.questState = QuestOutcome;
    actorGameHooks.takeQuestItems = TakeQuestItems;
    actorGameHooks.showQuestText = ShowQuestText;
    actorGameHooks.markTasksWindow = MarkTasksWindow;
    actorGameHooks.showDialogText = ShowDialogText;
    actorGameHooks.showActorList = ShowActorList;
    // the talk alert follows who has a quest or a new word
    actorGameHooks.talkTopicsChanged = [] { gui.RefreshTalkAlertSoon(); };
    // the quests hear of the items the hero takes or gives up
    actorGameHooks.itemTaken = [](const char* item) { game.Progress().OnItemTaken(item); };
}

void InstallGameflowHooks() { videoLoopHooks.endFrameCheck = EndFrameCheck; }

// A program of the save tests: the engine started as the game starts it (its window, the real device, every
// hook and class), then one of two steps in the folder it runs in, each in a process of its own.
//   whole_location_run save FILE: enters gen\camp.trn, fills it with a whole location (a non-player character;
//     the hero with the items it took up into its panels, a running hologram gadget and its hologram; an enemy
//     holding an item to drop, hurt over time; a chest; a weapon lying about; a 3D object with a flip-book
//     effect held over it; a missile of the hero's aimed at the enemy with the chest in its hit list), lets a
//     second of play pass, pictures it, writes what it saves and saves the game to FILE.
//   whole_location_run load FILE: loads the game from FILE, pictures the location and writes what came back.
// What is written: "<step>.tga", the location seen from a fixed camera (the frame as the save's thumbnail draws
// it); "<step>.txt", the records' texts (ids aside), then "links:" and the broken links, then "traced:" and
// whether the camera traces the hero. The exit status is 0 when the step ran, 2 when it could not.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "actors/Missile.h"
#include "app/AppShell.h"
#include "app/Resources.h"
#include "app/TarnMain.h"
#include "device_api/RenderDevice.h"
#include "effects/EffectEntries.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "foundation/Log.h"
#include "gameflow/GameManager.h"
#include "gameflow/SavedGames.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "platform/window/Window.h"
#include "support/LocationRecordTexts.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

int Failed(const char* what) {
    std::fprintf(stderr, "whole_location_run: %s\n", what);
    return 2;
}

Object3D* Make(const char* file) {
    return dynamic_cast<Object3D*>(CurrentLocation()->Objects()->CreateObject(file, nullptr, true));
}

// At (x, z) facing along z (a restore takes the heading from the direction). The points are off the squares'
// edges and diagonals, where the drop onto the ground keeps them as they are.
void Put(Object3D* object, float x, float z) {
    object->Place(x, 0, z);
    object->Pose().SetFacing({0, 0, 1});
}

// The whole location, in the current location; false when an object could not be made.
bool Build() {
    GoList& objects = *CurrentLocation()->Objects();
    auto* hero = dynamic_cast<Hero*>(Make("data\\objects\\apprentice.hero"));
    auto* enemy = dynamic_cast<Enemy*>(Make("data\\objects\\hound.enemy"));
    auto* chest = dynamic_cast<ToDestroy*>(Make("gen\\box.chest"));
    Object3D* lying = Make("data\\items\\hammer.weapon");
    Object3D* post = Make("gen\\post.object3d");
    auto* missile = dynamic_cast<Missile*>(Make("gen\\bolt.missile"));
    // What the hero carries it takes up as a player does, into its panels' places.
    auto* decoy = dynamic_cast<HiTech*>(Make("gen\\decoy.hiTech"));
    auto* batteries = dynamic_cast<Item*>(Make("data\\items\\battery.item"));
    auto* weapon = dynamic_cast<Item*>(Make("data\\items\\hammer.weapon"));
    GameObject* drop = objects.CreateObject("data\\items\\hammer.weapon", nullptr, false);
    GameObject* chestDrop = objects.CreateObject("data\\items\\battery.item", nullptr, false);
    auto* smith = dynamic_cast<Npc*>(Make("data\\objects\\smith.npc"));
    if (!smith || !hero || !enemy || !chest || !lying || !post || !missile || !decoy || !batteries || !weapon ||
        !drop || !chestDrop)
        return false;
    Put(hero, 22, 21);
    CurrentLocation()->Camera().tracedId = hero->id.Value();
    // A hero in play has its values worked out from its points, as a restore works them out again.
    hero->Stats().ComputeCharacteristics();
    hero->RecalcStats();
    hero->Vitals().SetHp(70);
    decoy->SetMaxCharges(5);
    decoy->SetCharges(5);
    batteries->SetQuantity(12);
    for (Item* item : {static_cast<Item*>(decoy), batteries, weapon})
        if (!hero->TakeItem(item)) return false;
    if (!hero->UseHiTech(decoy, {-58, 0, 21}, true, nullptr, nullptr) || hero->holograms.size() != 1) return false;

    Put(smith, -138, 141);
    Put(enemy, 102, 101);
    enemy->Vitals().SetHp(55);
    enemy->StartDelayedDamage(8, 2, 3, 1, 2, 0);
    enemy->SetDropItem(drop);
    Put(chest, -98, 61);
    chest->Pose().SetScale(5);
    chest->SetDropItem(chestDrop);
    Put(lying, 62, -59);
    Put(post, -18, -59);
    post->Alpha().Set(0.5f);
    // A flip-book effect held over it, a few frames into its run by the time of the save.
    Vector3 above = post->GetPosition();
    above.y += 60;
    ObjectFx* glow = SpawnObjectFx("gen\\glow.fxanim", above, {0, 0, 1});
    if (!glow) return false;
    post->Attachments().AddEffect(glow, nullptr, 60);
    Put(missile, 62, -19);
    missile->SetOwnerId(hero->id);
    missile->SetTargetId(enemy->id);
    missile->Pose().SetScale(5);
    if (!missile->AddHit(chest->id)) return false;
    // A second of play: the hologram fades in, the enemy's damage runs, the gadget spends its energy.
    frameClock.actFrameTime = 0.05;
    for (int i = 0; i < 20; ++i) CurrentLocation()->Update(InputFrame::Devices(), nullptr);
    return true;
}

// The location from a fixed camera, its frame drawn as the save's thumbnail draws it, with the time standing
// still; the camera's tracing is put back after.
bool Picture(const char* file) {
    StandardCamera& camera = CurrentLocation()->Camera();
    const int32_t traced = camera.tracedId;
    camera.tracedId = 0;
    const double frameTime = frameClock.actFrameTime;
    frameClock.actFrameTime = 0;
    Vector3 direction{0, -1.1f, 1};
    direction.Normalize();
    camera.SetPositionDirection({10, 400, -330}, direction);
    CurrentLocation()->Update(InputFrame::Devices(), nullptr);
    const bool saved = SaveScreenImage(file, kWidth, kHeight, true);
    frameClock.actFrameTime = frameTime;
    camera.tracedId = traced;
    return saved;
}

bool WriteReport(const char* file) {
    Location& location = *CurrentLocation();
    const GameObject* traced = location.Objects()->Get(GameObjectId(location.Camera().tracedId));
    std::ofstream out(file);
    out << recordtext::Texts(recordtext::Capture(location)) << "links: " << recordtext::LinkFaults(*location.Objects())
        << "\ntraced: " << (traced && (traced->kind & kKindHero) ? "hero" : "none") << "\n";
    return static_cast<bool>(out);
}

int RunStep(const std::string& step, const std::string& file) {
    if (!game.Saves().SetSaveDir("save")) return Failed("no save folder");
    if (step == "save") {
        if (!game.LoadLocation("gen\\camp.trn", 0, 0, nullptr, false) || !CurrentLocation())
            return Failed("no location");
        if (!Build()) return Failed("the location could not be built");
        if (!Picture("save.tga") || !WriteReport("save.txt")) return Failed("nothing written");
        if (!game.SaveGame(file.c_str(), "whole", false)) return Failed("not saved");
        return 0;
    }
    if (step == "load") {
        if (!game.LoadGame(file.c_str()) || !CurrentLocation()) return Failed("not loaded");
        if (!Picture("load.tga") || !WriteReport("load.txt")) return Failed("nothing written");
        return 0;
    }
    return Failed("the step is save or load");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Failed("usage: whole_location_run save|load FILE");
    // The engine's own options: a window of the picture's size, no main script.
    const std::string size[2] = {std::to_string(kWidth), std::to_string(kHeight)};
    const char* const words[] = {argv[0], "-window", "-size", size[0].c_str(), size[1].c_str(), "-luamain"};
    SetCommandLine(6, words);
    appLog->Open(nullptr, 'c', true);
    std::string error;
    if (!platform::InitVideo(&error)) return Failed(error.c_str());
    PrepareDeviceWindow();
    if (!CreateMainWindow("Veltrane", false, 0, 0, kWidth, kHeight)) return Failed("no window");
    std::unique_ptr<Resources> resources;
    int status = 2;
    try {
        AppInit(mainWindow, false, resources);
        status = RunStep(argv[1], argv[2]);
    } catch (const Exception& e) {
        status = Failed(e.message);
    }
    try {
        AppShutdown(resources);
    } catch (const Exception& e) {
        status = Failed(e.message);
    }
    platform::DestroyNativeWindow(mainWindow);
    mainWindow = nullptr;
    platform::ShutdownVideo();
    FreeCommandLine();
    return status;
}

// The fire strips' Y key: in the editor each press starts a ribbon in the location's effect list, the last
// one remembered and carried along the world z axis; in play the key does nothing; a ribbon the list has
// deleted is forgotten, never touched.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>

#include "effects/EffectEntries.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "effects/PointTrail.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/terrain_effects/TeWeaponFire.h"
#include "objects/ObjectsHooks.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

namespace {

class FireStripRibbon : public ::testing::Test {
protected:
    void SetUp() override {
        objectEffectHooks.spawnFx = SpawnObjectFx;
        objectEffectHooks.newEffectList = NewEffectList;
        ScratchDirectory::Write("data/te_class/smuga.fxwshaftEx",
                                "(colorLeft 1 0 0 1)(colorRight 0 0 1 1)(lifeTime 1)(width 2)\n");
        ScratchDirectory::Write("te/fire.txt", "(width 2) (height 10) (divisions 2)\n");
        location = std::make_unique<Location>();
        location->CreateGrid(2, 2, 10, 10, 1);
        SetCurrentLocation(location.get());
        keyboard.Reset();
        frameClock.actFrameTime = 0.05;
        savedEditor = locationEditorEnabled;
    }
    void TearDown() override {
        TeWeaponFire::ForgetKeyRibbon();
        locationEditorEnabled = savedEditor;
        keyboard.Reset();
        location.reset();
        SetCurrentLocation(nullptr);
        fxClassCache.Clear();
        objectEffectHooks = ObjectEffectHooks{};
        frameClock = FrameClock{};
    }
    TeWeaponFire* AddFire(Vector3 at) {
        auto* fire = static_cast<TeWeaponFire*>(CreateLocationObject("TE_WEAPONFIRE"));
        fire->SetLocation(location.get());
        fire->Load("te/fire.txt");
        fire->SetPosition(at);
        AddPlacedObject(location.get(), fire);
        return fire;
    }
    // One pass of the main loop for the fire strips: the key state, then every strip's update.
    void Pass(std::initializer_list<TeWeaponFire*> fires, bool pressY) {
        if (pressY) synthetic::Press(SDL_SCANCODE_Y);
        keyboard.Update();
        for (TeWeaponFire* fire : fires) fire->Tick();
    }
    int Ribbons() const {
        FxList* list = EffectsOf(location.get());
        int n = 0;
        for (int i = 0; list && i < list->Count(); ++i) n += dynamic_cast<FxWShaftEx*>(list->At(i)) ? 1 : 0;
        return n;
    }

    ScratchDirectory scratch;
    std::unique_ptr<Location> location;
    uint8_t savedEditor = 0;
};

TEST_F(FireStripRibbon, InTheEditorEachStripStartsARibbonAndTheLastIsCarriedAlongZ) {
    location->EnableEditor(true);
    TeWeaponFire* a = AddFire({1, 2, 3});
    TeWeaponFire* b = AddFire({4, 5, 6});
    Pass({a, b}, true);
    ASSERT_EQ(Ribbons(), 2);
    auto* last = dynamic_cast<FxWShaftEx*>(EffectsOf(location.get())->At(1));
    EXPECT_EQ(TeWeaponFire::KeyRibbon(), static_cast<ObjectFx*>(last));
    // Each update after the key moves the remembered ribbon to (0, 10, n), n counting the moves.
    const int n = TeWeaponFire::KeyRibbonCounter();
    EXPECT_EQ(n, 2);  // each strip moved the ribbon it remembered in the pass that started it
    Pass({a, b}, false);
    EXPECT_EQ(TeWeaponFire::KeyRibbonCounter(), n + 2);
    EXPECT_FLOAT_EQ(last->GetPosition().z, static_cast<float>(n + 1));
    EXPECT_FLOAT_EQ(last->GetPosition().y, 10);
    EXPECT_FLOAT_EQ(last->GetPosition().x, 0);
    EXPECT_EQ(Ribbons(), 2);  // a held key starts nothing more

    // The list deletes its effects: the remembered ribbon is forgotten and nothing is moved any more.
    EffectsOf(location.get())->Clear();
    Pass({a, b}, false);
    EXPECT_EQ(TeWeaponFire::KeyRibbon(), nullptr);
    EXPECT_EQ(TeWeaponFire::KeyRibbonCounter(), n + 2);
}

TEST_F(FireStripRibbon, InPlayTheKeyDoesNothing) {
    location->EnableEditor(false);
    TeWeaponFire* fire = AddFire({1, 2, 3});
    for (int i = 0; i < 3; ++i) Pass({fire}, true);
    EXPECT_EQ(Ribbons(), 0);
    EXPECT_EQ(TeWeaponFire::KeyRibbon(), nullptr);
    // Without its file the editor's key starts nothing either.
    location->EnableEditor(true);
    std::filesystem::remove("data/te_class/smuga.fxwshaftEx");
    Pass({fire}, true);
    EXPECT_EQ(Ribbons(), 0);
}

}  // namespace

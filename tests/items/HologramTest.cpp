// Holograms of actors and other destroyable objects: the source drawn translucent through the real device
// on Mesa and left as it was, the kind bits, damage paid from the source's energy with the close-combat
// backlash, life times, the sixth hologram, script-made ones and their methods, removal from both sides.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptClasses.h"
#include "support/FigureDrawFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// The hooks the shell fills, as it fills them: the destroyable objects make holograms of this class.
struct HologramHooks {
    // The hooks are globals, so they are set for the life of this object and cleared by its
    // destructor; a test that follows then does not find them filled by accident.
    HologramHooks() {
        objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
        objectHooks.hologramLinkOf = [](GameObject* object) -> HologramLink* {
            // The cast is checked, so an object of another class gives a null link.
            auto* hologram = dynamic_cast<Hologram*>(object);
            return hologram ? &hologram->link : nullptr;
        };
    }
    ~HologramHooks() {
        objectHooks.newHologram = nullptr;
        objectHooks.hologramLinkOf = nullptr;
    }
};

Hologram* Spawn(ToDestroy& source, const Vector3& at = {}) {
    // The result is null if nothing was spawned or if the object is not a Hologram, so callers
    // check it before use.
    return dynamic_cast<Hologram*>(source.SpawnHologram(at.x, at.y, at.z));
}

// Frames of the object list at 0.05 s.
void Frames(TestLocation& location, int n) {
    FrameTime frame(0.05);
    for (int i = 0; i < n; ++i) {
        // The count is read again on each turn because an Update may change the list, and an empty
        // slot is skipped.
        for (int j = 0; j < location.objects.Count3D(); ++j)
            if (GameObject* object = location.objects.Entry3D(j)) object->Update();
    }
}

class HologramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The script methods are looked up by name in the last test of this fixture, so they have
        // to be registered before it runs.
        RegisterActorClasses();
        RegisterItemClasses();
        RegisterToDestroyMethods();
        // What counts for the tests is the item type: the sword strikes at close quarters, the bow
        // throws. The weapon damage plays no part, since the tests call Damage with their own
        // amounts.
        ScratchDirectory::Write("data/items/sword.weapon",
                                "(itemType WEAPON_HIT_SWORD1) (damageMin 30) (damageMax 30) (attackRange 100)\n");
        ScratchDirectory::Write("data/items/bow.weapon", "(itemType WEAPON_THROW_BOW) (damageMin 5) (damageMax 5)\n");
        ScratchDirectory::Write("data/a.actor", "(hp 100)");
        ScratchDirectory::Write("data/h.hero", "(hp 100)");
    }
    // The objects go while the hooks and the scratch directory still exist.
    void TearDown() override { location.objects.Clear(); }

    template <class T>
    T* AddActor(const char* file) {
        auto* actor = new T();
        actor->location = &location;
        EXPECT_TRUE(actor->Load(file, false));
        // From here the object list owns the actor. Clear ends its life, so the tests never delete
        // it and must not use the pointer afterwards.
        location.objects.Add(actor, -1);
        return actor;
    }
    Actor* Armed(const char* weaponFile) {
        Actor* actor = AddActor<Actor>("data\\a.actor");
        if (weaponFile) {
            auto* weapon = new Weapon();
            weapon->Load(weaponFile, false);
            // The weapon has to be in the equipment before it can be equipped; from then on it
            // belongs to the actor.
            EXPECT_NE(actor->Equipment().AttachItem(weapon), nullptr);
            actor->Equipment().EquipWeapon(weapon);
        }
        return actor;
    }

    ScratchDirectory scratch;
    HologramHooks hooks;
    TestLocation location;
};

TEST_F(HologramTest, ASpawnedHologramCarriesItsSourcesKindAndIsNeitherSavedNorPicked) {
    Hero* hero = AddActor<Hero>("data\\h.hero");
    Hologram* hologram = Spawn(*hero, {5, 0, 5});
    ASSERT_NE(hologram, nullptr);
    // The hologram has its source's kind bits besides its own, so a check for kKindHero alone also
    // finds a hero's hologram. Code that wants the real hero must test kKindHologram too. KindBit,
    // in contrast, gives the class's own bit only.
    EXPECT_EQ(hologram->kind & (kKindHologram | kKindHero | kKindToDestroy | kKindObject3D),
              kKindHologram | kKindHero | kKindToDestroy | kKindObject3D);
    EXPECT_EQ(hologram->KindBit(), static_cast<uint32_t>(kKindHologram));
    EXPECT_STREQ(hologram->ClassName(), "Hologram");
    EXPECT_EQ(hologram->Source(), hero);
    EXPECT_EQ(hologram->link.hiTech, nullptr) << "a script's or a bare spawn has no item";
    EXPECT_FLOAT_EQ(hologram->link.lifeTime, -1) << "unlimited until the gadget sets it";
    EXPECT_EQ(hologram->VisibleForMissiles(), 1);
    EXPECT_GT(hologram->id.Value(), 0) << "in the object list";
    std::unique_ptr<StateRecord> record(hologram->NewStateRecord());
    EXPECT_EQ(record, nullptr) << "holograms are not part of saved games";
    Vector3 hit;
    float distance = 1e9f;
    // The ray goes straight down through the very point where the hologram stands, so a miss
    // cannot be blamed on the aim.
    EXPECT_FALSE(hologram->RayTest({5, 100, 5}, {5, -100, 5}, &hit, &distance)) << "the mouse never picks it";
    EXPECT_TRUE(hologram->IsTransparent());
}

// A hero of 50 energy whose hologram is struck: each hit costs twice its amount; a close-combat attacker
// takes half of it back from the hero; no hit harms the hologram itself.
TEST_F(HologramTest, DamageIsPaidFromTheSourcesEnergyWithTheMeleeBacklash) {
    struct Case {
        const char* weapon;  // the attacker's; null: no attacker at all
        bool attacker;
        // Each hit of 10 asks for 20: 50 falls to 30, then to 10, and the third takes the 10 that
        // are left and stops at 0, never below.
        float energyAfter[3];  // after each of three hits of 10
        // The sword's owner loses half of 10 on each hit, 100 - 3 * 5 = 85. The third hit counts
        // in full although the hero could pay only half of its price. The bow's owner loses
        // nothing.
        float attackerHpAfter;
    };
    const Case cases[] = {
        {"data\\items\\sword.weapon", true, {30, 10, 0}, 85},
        {"data\\items\\bow.weapon", true, {30, 10, 0}, 100},
        {nullptr, false, {30, 10, 0}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon ? c.weapon : "no attacker");
        Hero* hero = AddActor<Hero>("data\\h.hero");
        hero->Stats().SetEnergy(50);
        ASSERT_FLOAT_EQ(hero->Stats().Energy(), 50);
        Actor* attacker = c.attacker ? Armed(c.weapon) : nullptr;
        const float heroLife = hero->Vitals().Hp();
        Hologram* hologram = Spawn(*hero);
        ASSERT_NE(hologram, nullptr);
        for (int hit = 0; hit < 3; ++hit) {
            EXPECT_FLOAT_EQ(hologram->Damage(10, nullptr, attacker, 0, 0, false), 0) << hit;
            EXPECT_FLOAT_EQ(hero->Stats().Energy(), c.energyAfter[hit]) << hit;
            // After the second hit 10 energy is left, so the hologram stays. It is the third that
            // empties the source and starts the fade.
            EXPECT_EQ(hologram->IsVanishing(), hit == 2) << "it fades once the energy is gone, hit " << hit;
        }
        EXPECT_TRUE(hologram->IsAlive()) << "damage never kills it";
        if (attacker) {
            EXPECT_FLOAT_EQ(attacker->Vitals().Hp(), c.attackerHpAfter);
        }
        EXPECT_FLOAT_EQ(hero->Vitals().Hp(), heroLife) << "the source's life is never touched";
        // Each case starts from an empty list. The pointers of this turn are dead after this line.
        location.objects.Clear();
    }
}

TEST_F(HologramTest, DamageDoesNothingWithoutAnActorSourceOrWhenMissilesPassThrough) {
    ScratchDirectory::Write("data/crate.todestroy", "(hp 40)");
    auto* crate = new ToDestroy();
    crate->location = &location;
    crate->Load("data\\crate.todestroy", false);
    location.objects.Add(crate, -1);
    // A crate is no actor and has no energy to pay with. The hit must then neither fall back on
    // its life of 40 nor count as energy run out, which would make the hologram vanish.
    Hologram* ofCrate = Spawn(*crate);
    ASSERT_NE(ofCrate, nullptr);
    EXPECT_FLOAT_EQ(ofCrate->Damage(10, nullptr, nullptr, 0, 0, false), 0);
    EXPECT_FLOAT_EQ(crate->Vitals().Hp(), 40);
    EXPECT_FALSE(ofCrate->IsVanishing());

    Hero* hero = AddActor<Hero>("data\\h.hero");
    hero->Stats().SetEnergy(50);
    Hologram* passing = Spawn(*hero);
    // With 0 the hit is ignored as a whole. Otherwise the hero would be down to 30 energy and the
    // swordsman to 95 life.
    passing->SetVisibleForMissiles(0);
    Actor* swordsman = Armed("data\\items\\sword.weapon");
    passing->Damage(10, nullptr, swordsman, 0, 0, false);
    EXPECT_FLOAT_EQ(hero->Stats().Energy(), 50);
    EXPECT_FLOAT_EQ(swordsman->Vitals().Hp(), 100);
}

TEST_F(HologramTest, LifeTimeRunsDownThenTheHologramFadesAndGoes) {
    struct Case {
        float lifeTime;
        int framesToVanish;  // -1: never within the frames run
    };
    // A frame takes 0.05 off. From 0.12 the rest is 0.07, 0.02 and then below zero, so the fade
    // starts in frame 3. A life of 0 is over in the first frame, while -1 is not an expired time
    // but no limit at all.
    const Case cases[] = {{0, 1}, {0.12f, 3}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifeTime);
        Hero* hero = AddActor<Hero>("data\\h.hero");
        Hologram* hologram = Spawn(*hero);
        hologram->link.lifeTime = c.lifeTime;
        int vanishedAt = -1;
        for (int frame = 1; frame <= 10 && vanishedAt < 0; ++frame) {
            Frames(location, 1);
            if (hologram->IsVanishing()) vanishedAt = frame;
        }
        EXPECT_EQ(vanishedAt, c.framesToVanish);
        if (vanishedAt > 0) {
            // The fade-out of 0.5 s, then the remove timer of the same length.
            Frames(location, 11);
            // At this point the hologram has only asked to be removed. Frames updates objects but
            // does not take them out of the list, so the pointer may still be read.
            EXPECT_TRUE(hologram->removeRequested);
            EXPECT_LT(hologram->Visibility().Alpha(), 0.01f);
        } else {
            EXPECT_FALSE(hologram->removeRequested);
        }
        location.objects.Clear();
    }
}

TEST_F(HologramTest, TheSixthHologramEndsTheOldestWithATimeOfLifeOnly) {
    for (const float oldestLife : {10.0f, -1.0f}) {
        SCOPED_TRACE(oldestLife);
        Hero* hero = AddActor<Hero>("data\\h.hero");
        Hologram* made[5] = {};
        for (int i = 0; i < 5; ++i) {
            made[i] = Spawn(*hero, {static_cast<float>(i), 0, 0});
            ASSERT_NE(made[i], nullptr);
            // The first one made is the oldest. In the second turn it has no time limit, while the
            // four after it do.
            made[i]->link.lifeTime = i == 0 ? oldestLife : 10.0f;
        }
        Hologram* sixth = Spawn(*hero);
        ASSERT_NE(sixth, nullptr);
        // The oldest is not removed at once. Its life is set to 0, so it still counts here and
        // goes through the usual fade from its next update.
        EXPECT_EQ(hero->holograms.size(), 6u);
        // An unlimited hologram is left alone, and no younger one is ended in its place, as the
        // loop below shows. The number can therefore stay above five.
        EXPECT_FLOAT_EQ(made[0]->link.lifeTime, oldestLife > 0 ? 0.0f : -1.0f);
        for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(made[i]->link.lifeTime, 10) << i;
        EXPECT_FLOAT_EQ(sixth->link.lifeTime, -1);
        location.objects.Clear();
    }
}

TEST_F(HologramTest, RemovalUnlinksEitherSide) {
    Hero* hero = AddActor<Hero>("data\\h.hero");
    Hologram* first = Spawn(*hero);
    Hologram* second = Spawn(*hero);
    location.objects.Remove(first, true);
    ASSERT_EQ(hero->holograms.size(), 1u);
    EXPECT_EQ(hero->holograms[0], second);
    // The id is kept because the hologram is deleted together with its source, after which the
    // pointer must not be used. That the id is found before the removal gives the null afterwards
    // its meaning.
    const GameObjectId secondId = second->id;
    ASSERT_NE(location.objects.Get(secondId), nullptr);
    location.objects.Remove(hero, true);
    EXPECT_EQ(location.objects.Get(secondId), nullptr) << "the source takes its holograms along";
}

TEST_F(HologramTest, AScriptMadeHologramAnswersItsMethods) {
    Hero* hero = AddActor<Hero>("data\\h.hero");
    hero->Stats().SetEnergy(50);
    ScriptMethod* make = static_cast<Object*>(hero)->FindScriptMethod("hologram");
    ASSERT_NE(make, nullptr);
    const int before = location.objects.Count3D();
    // The callback is called directly with the method's own parameter and result lists, as no
    // script is running here.
    make->callback(static_cast<Object*>(hero), make->params, make->results);
    ASSERT_EQ(location.objects.Count3D(), before + 1);
    ASSERT_EQ(hero->holograms.size(), 1u);
    auto* hologram = dynamic_cast<Hologram*>(hero->holograms[0]);
    ASSERT_NE(hologram, nullptr);
    EXPECT_EQ(hologram->link.hiTech, nullptr);
    EXPECT_FLOAT_EQ(hologram->link.lifeTime, -1);

    ScriptMethod* isAlive = hologram->FindScriptMethod("ISALIVE");
    ASSERT_NE(isAlive, nullptr);
    // The results are cleared first, so the 1 read below must have been written by this call and
    // cannot be left over.
    ScriptClassRegistry::ClearValues(isAlive->results, false);
    isAlive->callback(static_cast<Object*>(hologram), isAlive->params, isAlive->results);
    EXPECT_EQ(isAlive->results[0].GetType(), kScriptInt);
    EXPECT_EQ(isAlive->results[0].GetInt(), 1);

    ScriptMethod* damage = hologram->FindScriptMethod("damage");
    ASSERT_NE(damage, nullptr);
    damage->params[0].SetFloat(5);
    damage->callback(static_cast<Object*>(hologram), damage->params, damage->results);
    // The script's hit follows the same rule as any other: 5 costs the source 10, from 50 to 40.
    // No attacker is given, so there is no backlash.
    EXPECT_FLOAT_EQ(hero->Stats().Energy(), 40);
}

// ---- drawn on the real device ----

class HologramDrawTest : public devtest::FigureDrawingTest {
protected:
    void SetUp() override {
        // The base class comes first here and last in TearDown, so that the objects are loaded and
        // freed while the device exists.
        FigureDrawingTest::SetUp();
        PerspectiveCamera();
        modeltest::WriteQuadObject();
        ScratchDirectory::Write("data/q.todestroy", "(model \"m\\\\q.mdl\")");
    }
    void TearDown() override {
        location.objects.Clear();
        FigureDrawingTest::TearDown();
    }
    // The top byte is masked off, so only the colour is compared. The cleared background
    // 0xFF000000 therefore reads as 0.
    uint32_t Pixel(int x, int y) { return devtest::ReadSurfaceValue(pDevice, false, x, y) & 0xFFFFFF; }

    ScratchDirectory scratch;
    HologramHooks hooks;
    TestLocation location;
};

// The source stands off screen; its hologram in front of the camera shows the white quad at 0.4 of its
// alpha in the blended pass only, and the source's own alpha is as it was afterwards.
TEST_F(HologramDrawTest, TheSourceIsDrawnTranslucentAtTheHologramAndLeftUnchanged) {
    auto* source = new ToDestroy();
    source->location = &location;
    ASSERT_TRUE(source->Load("data\\q.todestroy", false));
    ASSERT_NE(source->Model(), nullptr);
    location.objects.Add(source, -1);
    source->Place(0, 0, 200);  // behind the camera
    Hologram* hologram = Spawn(*source, {0, 0, -10});
    ASSERT_NE(hologram, nullptr);
    // Twelve frames of 0.05 s are 0.6 s, enough to finish the fade. Before that the fade would
    // lower the alpha further and the colour below would not fit.
    Frames(location, 12);  // the fade-in of 0.5 s
    ASSERT_FLOAT_EQ(hologram->Visibility().Alpha(), 1);
    EXPECT_NEAR(hologram->drawAlpha, 0.4f, 1e-5f);

    const struct {
        int pass;
        uint32_t centre;
    } cases[] = {{0, 0x000000}, {2, 0x666666}};
    for (const auto& c : cases) {
        // Colour and depth are both cleared before each pass, so nothing of an earlier picture can
        // shine through or hide the new one.
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        hologram->Render(c.pass, 0);
        EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), c.centre, 3))
            << "pass " << c.pass << ": " << std::hex << Pixel(32, 32);
        EXPECT_EQ(Pixel(2, 2), 0u) << "the quad covers the middle only";
        // To draw, the hologram borrows its source, so the alpha must be put back after each pass.
        // If it were not, the source would turn translucent itself, as the opaque draw below would
        // show.
        EXPECT_FLOAT_EQ(source->Visibility().BaseAlpha(), 1) << c.pass;
        EXPECT_EQ(source->Visibility().ByteAlpha(), 255) << c.pass;
    }
    // The source itself, drawn where it stands now moved before the camera, is opaque again.
    source->Place(0, 0, -10);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    source->Render(0, 0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFFFF, 3));

    // Without a source nothing is drawn.
    location.objects.Remove(source, true);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // The spawned hologram went with its source, so a fresh one is made that never had any. It
    // lives on the stack and is not added to the list, which would otherwise delete it.
    Hologram orphan;
    orphan.location = &location;
    // Pass 2 is the one in which a hologram with a source does draw; pass 0 would be black in any
    // case and prove nothing.
    orphan.Render(2, 0);
    EXPECT_EQ(Pixel(32, 32), 0u);
}

}  // namespace

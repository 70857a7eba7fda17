#pragma once
// Hi-tech items and their gadgets on a location built in code: a flat 12 x 12 grid (120 x 120 from -60, -60)
// with its walk area and effect list, the current location; a hero carrying the items; an effect file per
// effect list of the gadget, so a test sees which list spawned where; the model layers the gadgets show.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/Actors.h"
#include "effects/EffectEntries.h"
#include "effects/Fx.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "effects/ModelLayer.h"
#include "foundation/FrameClock.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"
#include "support/WalkGrid.h"

namespace gadgettest {

// The seven effect lists, each with an effect file of its own name ("fx/fxStart.fxanim" ...).
inline const char* const kFxLists[] = {"fxStart",  "fxStartHero", "fxRun",     "fxRunHero",
                                       "fxRunObj", "fxStop",      "fxStopHero"};

// Every effect key list of a gadget definition, at height offset 0.
inline std::string AllFxKeys() {
    std::string keys;
    for (const char* list : kFxLists) keys += std::string(" (") + list + " \"fx\\" + list + ".fxanim\" 0)";
    return keys;
}

class GadgetTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        objectEffectHooks.newEffectList = NewEffectList;
        objectEffectHooks.findModelLayer = [](const char* name) -> ObjectModelLayer* { return modelLayers.Find(name); };
        objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
        objectHooks.hologramLinkOf = [](GameObject* object) -> HologramLink* {
            auto* hologram = dynamic_cast<Hologram*>(object);
            return hologram ? &hologram->link : nullptr;
        };
        RegisterActorClasses();
        RegisterItemClasses();
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        frameClock.timeScale = 1.0;
        for (const char* list : kFxLists) Write(std::string("fx/") + list + ".fxanim", "(lifeTime 50)\n");
        for (const char* layer : {"shield", "invisible", "freeze"}) {
            Write(std::string("data/layers/") + layer + ".layer", "(timeStart 0.5)(timeStop 0.25)\n");
            modelLayers.Add(std::string("data\\layers\\") + layer + ".layer");
        }
        modeltest::WriteChainModel("(animation move.raw.anm idle)\n(animation move.raw.anm walk)\n");
        Write("data/body.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
        location = std::make_unique<Location>();
        walkgrid::Make(*location, 12, 12);
        location->WalkArea().Build(true);
        SetCurrentLocation(location.get());
        hero = Place<Hero>(0, 0);
    }
    void TearDown() override {
        location->Objects()->Clear();
        SetCurrentLocation(nullptr);
        location.reset();
        fxClassCache.Clear();
        modelLayers.Clear();
        objectEffectHooks = ObjectEffectHooks{};
        objectHooks.newHologram = nullptr;
        objectHooks.hologramLinkOf = nullptr;
        frameClock.actFrameTime = savedFrameTime;
        frameClock.timeScale = 1.0;
        ModelTest::TearDown();
    }

    // An actor of the class standing at (x, z) with 100 hit points, in the location's objects.
    template <class T>
    T* Place(float x, float z) {
        return walkgrid::PlaceActor<T>(*location, "data\\body.mov", x, z);
    }
    // An actor with an AI (possession and flash targets).
    template <class T>
    T* PlaceWithAi(float x, float z) {
        T* actor = Place<T>(x, z);
        actor->SetAi(std::make_unique<Ai>(*actor));
        actor->GetAi()->SetWander(AiWander());
        return actor;
    }

    // A hi-tech item read from a definition whose "hiTechObject" value is gadget, in the carrier's backpack
    // (the carrier owns it) with the given maximum and current charges.
    HiTech* Give(Actor& carrier, const std::string& gadget, int32_t charges = 5, const std::string& keys = "") {
        Write("data/items/g.hiTech", "(hiTechObject " + gadget + ")\n" + keys);
        auto* item = new HiTech();
        EXPECT_TRUE(item->Load("data\\items\\g.hiTech", false));
        EXPECT_GE(carrier.Equipment().AddItem(item), 0);
        item->SetMaxCharges(charges);
        item->SetCharges(charges);
        return item;
    }

    // The effects of the list's file now in the location's effect list.
    std::vector<Fx*> Spawned(const char* list) const {
        std::vector<Fx*> found;
        const std::string file = std::string("fx\\") + list + ".fxanim";
        FxList* effects = EffectsOf(location.get());
        for (int i = 0; effects && i < effects->Count(); ++i)
            if (effects->At(i)->Name() == file) found.push_back(effects->At(i));
        return found;
    }
    // Whether one of the object's attached effects is of the list's file.
    static bool HasAttached(const Object3D& object, const char* list) {
        const std::string file = std::string("fx\\") + list + ".fxanim";
        for (const AttachedFx& attached : object.Attached().Effects()) {
            const auto* effect = dynamic_cast<const Fx*>(attached.effect);
            if (effect && effect->Name() == file) return true;
        }
        return false;
    }
    static const ModelLayerRef* Layer(const Object3D& object, const char* name) {
        return object.Attached().FindLayerRef(modelLayers.Find(name));
    }

    walkgrid::SharedBuffers buffers;
    std::unique_ptr<Location> location;
    Hero* hero = nullptr;
    double savedFrameTime = 0;
};

}  // namespace gadgettest

// Developer objects on a generated location: their names, ids and devObj sections, the dev models that
// show them, areas and their corners, fx points, light points and path cleaners.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "effects/EffectEntries.h"
#include "effects/Fx.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "graphics/Lights.h"
#include "location/LocationFiles.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/DevFxPoint.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevMouseAction.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/PlacedObjectTest.h"
#include "objects/LocationState.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "support/FuzzSeeds.h"
#include "support/SyntheticInput.h"

namespace {

// Fixture for developer objects in the base fixture's location. It changes process-wide state,
// namely the effect hooks, the frame clock and the keyboard, so anything a test sets there must be
// undone in TearDown or it reaches the tests that run after it.
class DevObjectTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        // The fx points' effects join the location's own effect list: a one-shot of three frames, and a
        // trail, which cannot end by itself.
        objectEffectHooks.newEffectList = NewEffectList;
        // Effects age by this global frame time. At 0.05 s a frame, a lifeTime of 0.1 is used up
        // within the five frames the effect tests allow it.
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        ScratchDirectory::Write("fx/spark.fxanim", "(lifeTime 0.1)\n");
        ScratchDirectory::Write("fx/trail.fxcross", "(distance 1)(lifeTime 1)\n");
        ScratchDirectory::Write("act/gate.txt", "(objects HERO) (funcIn \"In\")\n");
    }
    // One test holds Alt down, and the keyboard outlives the fixture, so a release is fed in and
    // applied by Update. The hooks and the frame time are put back after the base TearDown, which
    // therefore still runs with the values the test used.
    void TearDown() override {
        synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_LALT));
        keyboard.Update();
        PlacedObjectTest::TearDown();
        objectEffectHooks = ObjectEffectHooks{};
        frameClock.actFrameTime = savedFrameTime;
    }

    // A named dev object of the location shown by a dev model.
    template <class Kind>
    Kind* Named(const char* name, Vector3 at = {}) {
        // The object is created with a bare new and handed to Dev, which gives it its model in the
        // location. SetName does not go through the registry's Rename, so the registry's sorted
        // mark is cleared by hand before a test searches by name.
        auto* object = new Kind;
        Dev(object, at)->SetName(name);
        location.DevObjects().sorted = 0;
        return object;
    }
    std::string Names() {
        std::string text;
        for (const auto& object : location.DevObjects().objects)
            text += std::string(object->GetName() ? object->GetName() : "-") + " ";
        return text;
    }
    // Reads every "obj" entry of the text into the location; the dev objects are registered after all are
    // read and the areas' corners resolved, as the location reader does.
    std::vector<LocationObject*> ReadEntries(const std::string& text) {
        // The text replaces that of an earlier call, so a second call in the same test reads only
        // what it is given.
        files["objs.txt"] = text;
        Parcon parcon(MemoryFileOpener(&files));
        EXPECT_TRUE(parcon.Parse("objs.txt", true));
        std::vector<LocationObject*> read;
        std::vector<DevObjectView*> devObjects;
        ParconCursor entries(parcon.root);
        while (entries.Next()) {
            ParconCursor entry(entries.GetList());
            auto* object = dynamic_cast<LocationObject*>(location.Placed().CreateObjectFromEntry(entry, &devObjects));
            EXPECT_NE(object, nullptr);
            if (!object) continue;
            // An area lists its corners by the model ids in the file: (points 9 8) means the
            // models with _id 9 and 8. The id read is therefore kept across AddPlacedObject and
            // put back, so that ResolvePoints can match it and the object is written out again
            // under the same number.
            const PlacedObjectId fileId = object->locationId;
            AddPlacedObject(&location, object);
            object->locationId = fileId;
            read.push_back(object);
        }
        // This has to wait until the whole text is read, since an area may stand in the file
        // before the corners it lists.
        for (DevObjectView* view : devObjects)
            if (auto* area = dynamic_cast<DevArea*>(view)) area->ResolvePoints(read);
        for (DevObjectView* view : devObjects) location.DevObjects().Add(view);
        return read;
    }

    // Texts by file name, given to the parser in place of the disk. The opener holds a pointer to
    // this map.
    std::map<std::string, std::string> files;
    double savedFrameTime = 0;
};

// Checks the default name first, then the name a duplicate takes from its source and from the
// names already in the location.
TEST_F(DevObjectTest, NamesTakeTheNextFreeNumber) {
    // Alone, an object takes the bare prefix.
    DevPoint lone;
    DevModel model;
    model.SetDevObject(&lone);
    lone.SetDefaultName();
    EXPECT_EQ(model.name, "point_");
    // Both objects live on the stack and point at each other. The links are cut on both sides so
    // that neither destructor reaches for the other object.
    model.pDevObject = nullptr;
    lone.pModel = nullptr;

    struct Case {
        const char* source;
        std::vector<const char*> others;
        const char* copy;
    };
    // A number after the last underscore is counted up until it is free: lamp_3 gives lamp_4, or
    // lamp_5 if that is taken. A name without an underscore counts as the first of its kind and
    // gives lamp_2. Where no number follows the underscore, _1 is appended, so lamp_ becomes
    // lamp__1. An empty name falls back on the prefix of the object's kind. A leading zero is not
    // kept: lamp_09 counts on to 10, which is taken, and ends at lamp_11.
    const Case cases[] = {
        {"lamp_3", {}, "lamp_4"},
        {"lamp_3", {"lamp_4"}, "lamp_5"},
        {"lamp", {}, "lamp_2"},
        {"lamp_x", {}, "lamp_x_1"},
        {"lamp_", {}, "lamp__1"},
        {"", {}, "point_1"},
        {"lamp_09", {"lamp_10"}, "lamp_11"},
    };
    for (const Case& c : cases) {
        // The names of the previous case must be gone, or they would count as taken: the first
        // case leaves a lamp_4 behind.
        location.Free();
        auto* source = Named<DevPoint>(c.source);
        for (const char* other : c.others) Named<DevPoint>(other);
        auto* sourceModel = dynamic_cast<DevModel*>(source->pModel);
        // Duplicate has to register the copy's dev object itself. The sorted mark is not cleared
        // here, so the search below also shows that the registry is up to date after it.
        DevModel* copy = sourceModel->Duplicate();
        ASSERT_NE(copy->pDevObject, nullptr);
        EXPECT_EQ(copy->name, c.copy) << c.source;
        EXPECT_EQ(location.DevObjects().FindByName(c.copy), copy->pDevObject) << c.source;
        EXPECT_EQ(copy->pDevObject->pLocation, &location);
        EXPECT_EQ(copy->Owner(), &location);
    }
}

// The prefix of 40 characters is longer than a name may be, so it has to be cut to make room for
// the number. Twelve names take the number from one digit to two, which calls for a shorter cut
// from the tenth name on.
TEST_F(DevObjectTest, LongNamesKeepTheirNumbersAndOverlongRenamesAreRefused) {
    const std::string prefix(40, 'x');
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        auto* point = Named<DevPoint>(nullptr);
        point->MakeUniqueName(prefix.c_str(), 1);
        names.push_back(point->GetName());
    }
    // The tail of each name is compared with its number, for example the last two characters with
    // 10 at index 9. If the number were cut off instead of the prefix, the names would come out
    // equal, which the inner loop would catch.
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_LE(names[i].size(), DevObject::kMaxName);
        EXPECT_EQ(names[i].substr(names[i].size() - std::to_string(i + 1).size()), std::to_string(i + 1));
        for (size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    }

    // The two sides of the limit: 32 characters are refused and the old name stays, 31 are
    // accepted. The search uses capitals because names are matched without regard to case.
    auto* gate = Named<DevPoint>("gate");
    EXPECT_FALSE(gate->Rename(std::string(32, 'g').c_str()));
    EXPECT_STREQ(gate->GetName(), "gate");
    EXPECT_TRUE(gate->Rename(std::string(31, 'g').c_str()));
    EXPECT_EQ(location.DevObjects().FindByName(std::string(31, 'G').c_str()), gate);
}

// Named for the seed script, which runs <target>Seeds.*: its texts are the fuzz target's seeds.
using DevObjectFuzzSeeds = DevObjectTest;

// Ten entries cover the kinds of dev object. They are read, checked field by field, written, read
// into the emptied location and written again. The indices into read follow the order of the
// entries in the text, so read[6] is the area.
TEST_F(DevObjectFuzzSeeds, EveryKindsSectionIsReadBackAsWritten) {
    ScratchDirectory::Write("m/dev.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("dev.tga", -1, 0, 1, 1)}));
    const std::string text =
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"p\")\n (_id 4)\n (devObj POINT\n  (id 9)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"o\")\n (_id 5)\n (devObj BASE_OBJECT\n  (id 2)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"s\")\n (_id 6)\n (devObj SOUND_POINT\n  (id 7)\n"
        "  (soundFileName \"sounds\\water.wav\")\n  (loop 0)\n  (volume 0.500)\n  (reach 300.0)\n"
        "  (enabled 0)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"l\")\n (_id 7)\n (devObj LIGHT_POINT\n  (id 1)\n"
        "  (color 255 16 0)\n  (range 120.500)\n  (dynamicDisable 1)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"c1\")\n (_id 8)\n (devObj AREA_POINT\n  (id 3)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"c2\")\n (_id 9)\n (devObj AREA_POINT\n  (id 4)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"a\")\n (_id 10)\n (devObj AREA\n  (id 5)\n"
        "  (pointFileName \"m\\dev.mdl\")\n  (actionFileName \"act\\gate.txt\")\n  (points 9 8)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"m\")\n (_id 11)\n (devObj MOUSE_ACTION\n  (id 6)\n"
        "  (fileName \"act\\none.txt\")\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"f\")\n (_id 12)\n (devObj FX_POINT\n  (id 8)\n"
        "  (fxFileName \"fx\\spark.fxanim\")\n  (enabled 0)\n )\n)\n"
        "(obj DEV_MODEL (init \"m\\dev.mdl\")\n (_name \"k\")\n (_id 13)\n (devObj PATH_CLEANER\n  (id 10)\n )\n)\n";
    std::vector<LocationObject*> read = ReadEntries(text);
    ASSERT_EQ(read.size(), 10u);

    // Ids follow the registration order, whatever the file said.
    int expected = 0;
    for (const auto& object : location.DevObjects().objects) EXPECT_EQ(object->id.Value(), ++expected);

    // The corners keep the order of the points key and not that of the file: (points 9 8) puts the
    // model with id 9, which is read[5], first and the one with id 8, read[4], second.
    auto* area = dynamic_cast<DevArea*>(dynamic_cast<DevModel*>(read[6])->pDevObject);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->corners.size(), 2u);
    EXPECT_EQ(area->corners[0]->pModel, read[5]);
    EXPECT_EQ(area->corners[1]->pModel, read[4]);
    // Reading actionFileName also makes the trigger, and the area's model has to list it.
    ASSERT_NE(area->pTrigger, nullptr);
    EXPECT_EQ(dynamic_cast<DevModel*>(read[6])->triggers.size(), 1u);
    auto* light = dynamic_cast<DevLightPoint*>(dynamic_cast<DevModel*>(read[3])->pDevObject);
    ASSERT_NE(light, nullptr);
    // The three numbers of the color key become red, green and blue: 255, 16 and 0 are FF, 10 and
    // 00. A light point that has not been read has alpha 0, as the next line shows.
    EXPECT_EQ(light->light.colour, 0xFFFF1000u);  // alpha 255 once read
    EXPECT_EQ(DevLightPoint().light.colour, 0x00FFEE99u);
    EXPECT_FALSE(dynamic_cast<DevModel*>(read[9])->placeWherever);  // the path cleaner snaps
    EXPECT_TRUE(dynamic_cast<DevModel*>(read[0])->placeWherever);

    // Written, read into a fresh location and written again: the same text but for the ids, which are the
    // registry's.
    auto writeAll = [](const std::vector<LocationObject*>& objects) {
        std::string out;
        for (LocationObject* object : objects) PlacedObjects::WriteObjectEntry(out, object);
        return out;
    };
    const std::string first = writeAll(read);
    // Comparing the two written texts would not notice a key lost at the first reading, since it
    // would be absent from both. These fragments are therefore looked for in the first text.
    for (const char* line :
         {"  (soundFileName \"sounds\\water.wav\")\n  (loop 0)\n  (volume 0.500)\n  (reach 300.0)\n",
          "  (color 255 16 0)\n  (range 120.500)\n  (dynamicDisable 1)\n",
          "  (actionFileName \"act\\gate.txt\")\n  (points 9 8)\n", "  (fileName \"act\\none.txt\")\n",
          "  (fxFileName \"fx\\spark.fxanim\")\n  (enabled 0)\n", " (devObj PATH_CLEANER\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line;
    // Free deletes the objects that read points to, so the first text has to be made before this,
    // and read must not be used after it.
    location.Free();
    const std::string second = writeAll(ReadEntries(first));
    // Drops the lines that start with two spaces and (id, which are the dev objects' ids. The
    // models' _id lines have one space and another key, so they stay and must match: ReadEntries
    // puts the file's ids back.
    auto withoutIds = [](const std::string& s) {
        std::string out;
        size_t at = 0;
        while (at < s.size()) {
            size_t end = s.find('\n', at);
            if (end == std::string::npos) end = s.size();
            const std::string line = s.substr(at, end - at);
            if (line.rfind("  (id ", 0) != 0) out += line + "\n";
            at = end + 1;
        }
        return out;
    };
    EXPECT_EQ(withoutIds(second), withoutIds(first));
    WriteFuzzSeeds("DevObjectFuzz", {text, first});
}

TEST_F(DevObjectTest, DevModelsStayOutOfBucketsAndWriteNoSectionWithoutAnObject) {
    auto* point = Named<DevPoint>("spot", {5, 0, 5});
    // Filing is asked for outright, so that an empty result in the buckets comes from the model's
    // own refusal and not from a missing update.
    point->pModel->UpdateCells();
    for (const auto& bucket : location.Grid().ObjectBuckets()) EXPECT_FALSE(InBucket(point->pModel, bucket.get()));

    DevModel bare;
    std::string text;
    PlacedObjects::WriteObjectEntry(text, &bare);
    EXPECT_EQ(text.find("devObj"), std::string::npos);
    EXPECT_FALSE(bare.ClearsPath());
    std::vector<CoveredCell> cells;
    // The result tells whether the place is inside the lattice, not whether anything is covered: a
    // model without a dev object returns true with an empty list.
    EXPECT_TRUE(bare.GetCoveredCells(3, 3, cells, false, false));
    EXPECT_TRUE(cells.empty());
}

TEST_F(DevObjectTest, ADevModelKeepsNoStateButItsDevObjects) {
    // Even with state a placed model would keep (a path it clears, an icon on the map).
    auto* point = Named<DevPoint>("spot", {5, 0, 5});
    DevModel bare;
    // Covers both ways to get no record: a dev object that has no state of its own, and no dev
    // object at all. A sound point's model, by contrast, does return one.
    for (LocationObject* model : std::initializer_list<LocationObject*>{point->pModel, &bare}) {
        model->controlPath = true;
        model->mapIcon.shown = true;
        EXPECT_EQ(model->NewStateRecord(), nullptr) << (model == &bare ? "no dev object" : "a point");
    }
}

TEST_F(DevObjectTest, ADevObjectIsVisibleWhenItsModelWasFoundInViewThisFrame) {
    auto* point = Named<DevPoint>("spot", {5, 0, 5});
    struct Case {
        bool hidden, inView;
    };
    // All four combinations are tried because hidden must not matter: a hidden model that was
    // found in view still counts as visible.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, true}, Case{true, false}}) {
        point->pModel->hidden = c.hidden;
        point->pModel->inView = c.inView;
        EXPECT_EQ(point->IsVisible(), c.inView) << "hidden " << c.hidden << ", in view " << c.inView;
    }
    DevPoint loose;
    EXPECT_FALSE(loose.IsVisible()) << "no model";
}

TEST_F(DevObjectTest, AScriptMadeAreaHasOneCornerAheadNamedAfterIt) {
    ScratchDirectory::Write("m/dev.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("dev.tga", -1, 0, 1, 1)}));
    auto* area = new DevArea;
    // The area is not registered yet, so it is given its location by hand before Create makes a
    // model for it.
    area->pLocation = &location;
    area->Create("m\\dev.mdl", "m\\dev.mdl", "act\\gate.txt");
    area->pModel->SetPosition({10, 0, -20});
    area->Update();
    location.DevObjects().Add(area);
    // The name comes from the action file without folder and extension, plus the next free number:
    // act\gate.txt gives gate_1. The corner adds its index to that. It stands 50 further along z
    // than the area, at 30 against -20.
    EXPECT_STREQ(area->GetName(), "gate_1");
    ASSERT_EQ(area->corners.size(), 1u);
    ExpectNear(area->corners[0]->GetPosition(), {10, 0, 30});
    EXPECT_STREQ(area->corners[0]->GetName(), "gate_1_0");
    EXPECT_EQ(location.DevObjects().FindByName("gate_1_0"), area->corners[0]);

    // Deleting the last corner deletes the area and its model.
    const int before = PlacedCount();
    // The removal goes by the corner's model, and the effect has to spread from there to the
    // corner, its area and the area's model. That makes two placed models fewer, the corner's and
    // the area's.
    location.Placed().RemoveById(area->corners[0]->pModel->locationId, true);
    EXPECT_TRUE(location.DevObjects().objects.empty());
    EXPECT_EQ(PlacedCount(), before - 2);
}

TEST_F(DevObjectTest, ACopiedCornerFollowsItsSourceAndTheCornersAreRenamed) {
    DevArea* area = Area({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}});
    area->SetName("yard");
    // SetName changed the name without telling the registry, so its order by name has to be made
    // anew before the search below.
    location.DevObjects().sorted = 0;
    DevAreaPoint* second = area->corners[1];
    DevModel* copy = dynamic_cast<DevModel*>(second->pModel)->Duplicate();
    // The copy of corner 1 goes in at index 2, and the old corners 2 and 3 move up to 3 and 4. As
    // the names follow the indices, yard_2 now has to find the copy and not the corner that bore
    // that name before.
    ASSERT_EQ(area->corners.size(), 5u);
    EXPECT_EQ(area->corners[2], copy->pDevObject);
    EXPECT_EQ(area->corners[1], second);
    const char* expected[] = {"yard_0", "yard_1", "yard_2", "yard_3", "yard_4"};
    for (size_t i = 0; i < 5; ++i) EXPECT_STREQ(area->corners[i]->GetName(), expected[i]) << i;
    EXPECT_EQ(location.DevObjects().FindByName("yard_2"), copy->pDevObject);
}

TEST_F(DevObjectTest, AltMovesAnUnselectedAreaWithoutItsCorners) {
    DevArea* area = Area({{0, 0, 0}, {20, 0, 0}, {20, 0, 20}});
    // Corners move by the difference between the area's position and lastPosition, so the starting
    // point is set first. The move to x 5 then takes the corner from 20 to 25.
    area->lastPosition = area->GetPosition();
    area->pModel->SetPosition({5, 0, 0});
    ExpectNear(area->corners[1]->GetPosition(), {25, 0, 0});
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LALT));
    keyboard.Update();
    area->pModel->SetPosition({10, 0, 0});
    ExpectNear(area->corners[1]->GetPosition(), {25, 0, 0});
    // Selected, the corners come along even so.
    location.SetCurrentObject(area->pModel);
    // The corner moves by 5, from 25 to 30, and not by 10. So lastPosition was brought up to date
    // during the move with Alt as well, and the distance covered without the corners is not made
    // up later.
    area->pModel->SetPosition({15, 0, 0});
    ExpectNear(area->corners[1]->GetPosition(), {30, 0, 0});
}

// Counting needs a trigger, an up-to-date list of what is inside, and objects that are marked for
// destruction and match the kinds asked for. Each step below supplies or withholds one of these.
TEST_F(DevObjectTest, AnAreaCountsTheLivingDestructiblesInsideUpToTheMaximum) {
    DevArea* area = Area({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
    ASSERT_FALSE(area->ContainsObject(1));
    EXPECT_EQ(area->CountObjects(0xFFFFFFFF, 5), 0);  // no trigger yet
    area->SetActionFile("act\\gate.txt");
    ASSERT_NE(area->pTrigger, nullptr);
    area->pTrigger->objectMask = 0xFFFFFFFF;
    // Makes a game object at the given x on the area's middle line and returns its id. It has to
    // be both registered and filed in the location's buckets, as registering alone does not file
    // it.
    auto put = [&](uint32_t kinds, float x) {
        auto* object = new Object3D;
        object->kind = kinds;
        object->Pose().SetPositionAlone({x, 0, 0});
        const int32_t id = location.Objects()->Add(object).Value();
        location.Filing().AddGameObjectToBuckets(object, x, 0, x, 0);
        return id;
    };
    // Crate and barrel are inside and to be destroyed, the rock is inside but lacks that mark, and
    // the last object stands at x 40, beyond the area's edge at 20.
    const int32_t crate = put(kKindToDestroy | 0x1000, 0);
    const int32_t barrel = put(kKindToDestroy | 0x1000, 5);
    const int32_t rock = put(0x1000, 10);
    const int32_t outside = put(kKindToDestroy | 0x1000, 40);
    // The area takes stock of what is inside when its model updates, so the checks on contents
    // come after this call.
    area->OnModelUpdate();
    EXPECT_TRUE(area->ContainsObject(crate));
    EXPECT_TRUE(area->ContainsObject(rock));
    EXPECT_FALSE(area->ContainsObject(outside));
    // Three objects of this kind are inside, but the rock is not to be destroyed, which leaves
    // two. With a maximum of 1 the count stops at 1, and a kind that nobody has gives 0.
    EXPECT_EQ(area->CountObjects(0x1000, 5), 2);
    EXPECT_EQ(area->CountObjects(0x1000, 1), 1);
    EXPECT_EQ(area->CountObjects(0x2000, 5), 0);
    (void)barrel;
    // A second action file replaces the trigger in the model's list.
    area->SetActionFile("act\\gate.txt");
    EXPECT_EQ(dynamic_cast<DevModel*>(area->pModel)->triggers.size(), 1u);
}

// Follows the point through its cycle: start, end, drop, restart, move and disable. The point's
// OnModelUpdate and the effect list's Update are called separately, because each does only its
// share and their order decides when an effect appears or goes.
TEST_F(DevObjectTest, AnFxPointKeepsItsEffectGoing) {
    auto* point = Named<DevFxPoint>("sparks", {1, 0, 1});
    EXPECT_FALSE(point->SetFxFile("fx\\none.fx"));
    ASSERT_TRUE(point->SetFxFile("fx\\spark.fxanim"));
    FxList& effects = *EffectsOf(&location);
    EXPECT_EQ(effects.Count(), 0) << "nothing starts before its frame";
    // The point holds the class in the effect-class cache: its effects are clones of it, the file read once
    // (gone from the disk, it is not missed).
    const FxClassEntry* held = fxClassCache.Find("fx\\spark.fxanim");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->refCount, 1);
    std::filesystem::remove(ScratchDirectory::Base() / "fx/spark.fxanim");

    point->OnModelUpdate();
    ASSERT_EQ(effects.Count(), 1);
    Fx* first = effects.At(0);
    // The serial is kept because the first effect is deleted later, and a new one could be given
    // the same address, so comparing pointers would prove nothing.
    const uint32_t firstSerial = first->Serial();
    EXPECT_EQ(point->pFx, static_cast<ObjectFx*>(first));
    EXPECT_TRUE(first->IsRunning());
    EXPECT_FALSE(first->autoDelete);
    // A one-shot that ended stays in the list while the point holds it; the point drops it, and the next
    // frame starts another.
    for (int frame = 0; frame < 5 && first->IsRunning(); ++frame) effects.Update();
    ASSERT_FALSE(first->IsRunning());
    ASSERT_EQ(effects.Count(), 1);
    // Dropping takes two steps: the point marks the effect and forgets it, and the list removes it
    // at its own next Update. The point starts nothing in the same call, so a restart needs
    // another OnModelUpdate.
    point->OnModelUpdate();
    EXPECT_TRUE(first->kill);
    EXPECT_EQ(point->pFx, nullptr);
    effects.Update();
    EXPECT_EQ(effects.Count(), 0);
    point->OnModelUpdate();
    ASSERT_EQ(effects.Count(), 1);
    Fx* second = effects.At(0);
    EXPECT_NE(second->Serial(), firstSerial);
    // Moved along with the point.
    point->pModel->SetPosition({7, 0, 3});
    ExpectNear(second->GetPosition(), {7, 0, 3});
    // Disabled: one that winds down by itself is handed back to the effect list, which deletes it once it
    // has ended (kept from deletion, it would stay in the list for good).
    point->SetEnabled(false);
    EXPECT_FALSE(second->kill);
    EXPECT_TRUE(second->autoDelete);
    EXPECT_EQ(point->pFx, nullptr);
    for (int frame = 0; frame < 5 && effects.Count() > 0; ++frame) effects.Update();
    EXPECT_EQ(effects.Count(), 0);

    // One that cannot end by itself (a trail) is killed when the point is disabled, and none comes back.
    ASSERT_TRUE(point->SetFxFile("fx\\trail.fxcross"));
    EXPECT_EQ(fxClassCache.Find("fx\\spark.fxanim"), nullptr) << "the old file's class let go";
    effects.Update();
    // Enabling starts the effect at once, without waiting for OnModelUpdate as it did after
    // SetFxFile above.
    point->SetEnabled(true);
    ASSERT_EQ(effects.Count(), 1);
    Fx* third = effects.At(0);
    EXPECT_TRUE(third->IsRunning());
    point->SetEnabled(false);
    EXPECT_TRUE(third->kill);
    // The point's update runs before the list's, which shows that a disabled point does not
    // replace the effect it has just given up.
    point->OnModelUpdate();
    effects.Update();
    EXPECT_EQ(effects.Count(), 0);
    point->ReleaseFx();
    EXPECT_EQ(fxClassCache.Find("fx\\trail.fxcross"), nullptr);
}

// A location entered again after a game load is restored from its saved state and its effects go: the points
// let go of theirs first and start new ones on their next frame.
TEST_F(DevObjectTest, AnFxPointStartsAfreshWhenItsLocationIsRestored) {
    auto* point = Named<DevFxPoint>("embers", {1, 0, 1});
    // A trail is used because it does not end by itself, so when pFx is null after the restore,
    // only the restore can have cleared it.
    ASSERT_TRUE(point->SetFxFile("fx\\trail.fxcross"));
    FxList& effects = *EffectsOf(&location);
    effects.Update();
    point->SetEnabled(true);
    ASSERT_NE(point->pFx, nullptr);
    const uint32_t before = effects.At(0)->Serial();

    // The restore empties the effect list. A point that kept its pFx would be left pointing at a
    // deleted effect, which its next frame would then use.
    location.Files().RestoreState(LocationState{});
    EXPECT_EQ(point->pFx, nullptr) << "the effect it kept is gone with the list";
    EXPECT_EQ(effects.Count(), 0);
    point->OnModelUpdate();
    ASSERT_EQ(effects.Count(), 1);
    EXPECT_EQ(point->pFx, static_cast<ObjectFx*>(effects.At(0)));
    EXPECT_NE(effects.At(0)->Serial(), before);
    EXPECT_TRUE(effects.At(0)->IsRunning());
}

TEST_F(DevObjectTest, ALightPointLightsByItsRangeAndLeavesTheManagerWhenStatic) {
    auto* lamp = Named<DevLightPoint>("lamp");
    lamp->pModel->SetPosition({0, 10, 0});
    EXPECT_FLOAT_EQ(lamp->FactorAt(0), 1);
    // With the default range of 250 the factor is 0 from 250 on. It is still the full 1 at a third
    // of the range, about 83.3, so the fall-off lies between those two distances.
    EXPECT_FLOAT_EQ(lamp->FactorAt(250), 0);
    EXPECT_FLOAT_EQ(lamp->FactorAt(300), 0);
    EXPECT_FLOAT_EQ(lamp->FactorAt(250.0f / 3), 1);
    lamp->ApplyLight();
    // The tolerances are much smaller than the expected values, since one as large as the values
    // would let a zero attenuation pass.
    EXPECT_NEAR(lamp->record.attenuation1, 0.0092f, 1e-7f);
    EXPECT_NEAR(lamp->record.attenuation2, 0.00006348f, 1e-9f);
    EXPECT_EQ(lamp->record.position.y, 10);

    LightManager lights;
    location.ObjectLighting().SetManager(&lights);
    lamp->ApplyLight();
    // Add serves as a probe here: it returns null for a record the manager already holds. Further
    // down, a non-null result means that the record had left, and Remove then takes the probe's
    // own registration back out.
    EXPECT_EQ(lights.Add(&lamp->record, 0), nullptr);  // registered already
    lamp->SetDynamicDisable(true);
    EXPECT_EQ(lamp->DynamicLight(), nullptr);
    ASSERT_NE(lamp->StaticLight(), nullptr);
    EXPECT_EQ(lamp->StaticLight()->position.y, 10);
    EXPECT_NE(lights.Add(&lamp->record, 0), nullptr);  // it had left
    lights.Remove(&lamp->record);
    // The manager is a local and the location outlives it. The location is freed while the manager
    // still exists, and then detached, so that TearDown does not reach a destroyed manager.
    location.Free();
    location.ObjectLighting().SetManager(nullptr);
}

TEST_F(DevObjectTest, APathCleanerCoversItsHalfCellInsideTheLattice) {
    auto* cleaner = Named<DevPathCleaner>("c");
    struct Case {
        int column, row;
        bool inside;
    };
    // The lattice runs from 0 to 24 both ways: the corners 0,0 and 24,24 are inside, and 25 or -1
    // on either axis is outside. Outside, the call returns false and adds no cell.
    for (const Case& c : {Case{0, 0, true}, Case{24, 24, true}, Case{7, 3, true}, Case{25, 3, false},
                          Case{-1, 4, false}, Case{4, 25, false}}) {
        std::vector<CoveredCell> cells;
        EXPECT_EQ(cleaner->pModel->GetCoveredCells(c.column, c.row, cells, false, false), c.inside)
            << c.column << "," << c.row;
        ASSERT_EQ(cells.size(), c.inside ? 1u : 0u);
        if (c.inside) {
            EXPECT_EQ(cells[0].column, c.column);
        }
    }
    // It is the path cleaner that makes its model clear the path, since a dev model without an
    // object does not.
    EXPECT_TRUE(cleaner->pModel->ClearsPath());
    EXPECT_TRUE(cleaner->pModel->ClearsUpperPath());
}

}  // namespace

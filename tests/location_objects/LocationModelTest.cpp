// Location models and extended models on a real location: a variant applied in order, the values it
// hands the model, shadows cast by other models, point lights and trigger areas.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "foundation/PtrArray.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/LocationModel.h"
#include "models/BakedLight.h"
#include "models/ExtendedModel.h"
#include "models/ModelCache.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "support/ImageFixtures.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

class LocationModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        staticModelHooks.currentLocation = CurrentLocationForModels;
        staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
        placedModelHooks.newTrigger = NewAreaTrigger;
        placedModelHooks.newExtendedModel = NewExtendedModel;
        SetCurrentLocation(&location);
        location.Grid().SetRectSize(6, location.Grid().RectSizeZ());
        // Two meshes; the chain runs top, base.
        ScratchDirectory::Write("m/tree.mdl",
                                WriteMdl2({Rectangle("base.tga", -1, 0, 1, 1), Rectangle("top.tga", -1, 1, 1, 2)}));
        ScratchDirectory::Write("m/tree1.mdl",
                                WriteMdl2({Rectangle("base.tga", -1, 0, 1, 1), Rectangle("top.tga", -1, 1, 2, 2)}));
        // A wall 10 x 10 standing across x = 0 (model y = 0 turns into world z = 0; it faces z).
        ScratchDirectory::Write("m/wall.mdl", WriteMdl2({Rectangle("wall.tga", -5, 0, 5, 10, 0)}));
    }
    void TearDown() override {
        FreeExtModelDefs();
        SetCurrentLocation(nullptr);
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
    }

    ScratchDirectory scratch;
    Location location;
};

// A model whose definition gives a map icon shows it where the model stands: centred on its place, turned
// with it and sized by its scale (a 4-pixel icon at scale 1 spans half a 6-unit square).
TEST_F(LocationModelTest, TheMapIconFollowsTheModel) {
    ScratchDirectory::Write("icons/tree.tga", fixtures::PlainTga(0xFF00FF00));
    ScratchDirectory::Write("defs/marked.txt", "(mdl (fileName m\\wall.mdl) (size 2) (mapTexture icons\\tree))");
    ExtModelDef* def = GetExtModelDef("defs\\marked.txt", &location);
    ASSERT_NE(def, nullptr);
    std::unique_ptr<PlacedModel> placed(def->NewModel(&location));
    auto* model = dynamic_cast<ExtendedModel*>(placed.get());
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->mapIcon.pTexture, nullptr);
    ASSERT_EQ(model->mapIcon.pTexture->width, 4);
    const auto centre = [&] {
        Vector3 sum;
        for (const Vector3& corner : model->mapIcon.corners) sum = sum + corner * 0.25f;
        return sum;
    };
    const auto side = [&] { return model->mapIcon.corners[1] - model->mapIcon.corners[0]; };

    model->SetScale({2, 2, 2});
    model->SetDirection({0, 0, 1});
    model->SetPosition({30, 7, 12});
    EXPECT_NEAR(centre().x, 30, 1e-3);
    EXPECT_NEAR(centre().z, 12, 1e-3);
    EXPECT_NEAR(side().Length(), 3, 1e-3);
    const Vector3 before = side();

    // Turned a quarter round, the icon turns with it; twice the scale, twice the size.
    model->SetDirection({1, 0, 0});
    EXPECT_NEAR(side().x * before.x + side().z * before.z, 0, 1e-3) << "turned a quarter";
    EXPECT_NEAR(centre().x, 30, 1e-3);
    model->SetScale({4, 4, 4});
    EXPECT_NEAR(side().Length(), 6, 1e-3);
    model->SetPosition({-18, 0, 40});
    EXPECT_NEAR(centre().x, -18, 1e-3);
    EXPECT_NEAR(centre().z, 40, 1e-3);
}

TEST_F(LocationModelTest, AVariantIsAppliedInOrder) {
    ScratchDirectory::Write("defs/tree.txt",
                            "(mdl (fileName m\\tree.mdl) (size 2) (lightDir 1) (clearPath 1) (mapColor 0 1 0 1)"
                            "  (vMoveDist 2 2) (vMoveSpeed 3) (vMoveType DOWN) (collide 1) (acceptOnPath HERO)"
                            "  (subMesh base.tga (color 1 0 0)) (subMesh top.tga (color 1 1 1))"
                            "  (txr winter (subMesh 1 (color 0 0 1))) (actTxr winter)"
                            "  (anim (name idle) (frame m\\tree.mdl) (frame m\\tree1.mdl) (frameRate 2))"
                            "  (anim (name fall) (frame m\\tree1.mdl) (frame m\\tree.mdl))"
                            "  (dynamicAction (objects HERO NPC) (funcIn \"Hello\")))");
    ExtModelDef* def = GetExtModelDef("defs\\tree.txt", &location);
    std::unique_ptr<PlacedModel> placed(def->NewModel(&location));
    auto* model = dynamic_cast<ExtendedModel*>(placed.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Owner(), &location);
    EXPECT_EQ(def->useCount, 1);
    EXPECT_EQ(model->CreateArgs(), "\"defs\\tree.txt\" 0");

    ASSERT_NE(model->part.model, nullptr);
    EXPECT_FLOAT_EQ(model->part.scale.x, 2);
    Vector3 light = location.LightDir();
    EXPECT_FLOAT_EQ(model->part.direction.x, light.x);
    EXPECT_FLOAT_EQ(model->part.direction.y, 0);
    EXPECT_EQ(model->forceAlpha, 102);  // clear path: the location's low level
    EXPECT_EQ(model->mapIcon.color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(model->vMoveDistance, 2);
    EXPECT_FLOAT_EQ(model->vMoveRate, 3);  // 3 / 2 x 2
    EXPECT_EQ(model->vMoveType, 1);
    EXPECT_TRUE(model->collide);
    EXPECT_EQ(model->pathKinds, 0x1000);
    EXPECT_FLOAT_EQ(model->shadowTolerance, 0.1f);

    // The variant's own set first, then the named set on top of it: mesh 1 (base) turns blue, mesh 0 keeps
    // the variant's white.
    ASSERT_NE(model->submeshSet, nullptr);
    EXPECT_EQ(model->submeshSet->entries[0]->color, 0xFFFFFFFFu);
    EXPECT_EQ(model->submeshSet->entries[1]->color, 0xFF0000FFu);
    EXPECT_EQ(model->namedSets.appliedName, "winter");

    ASSERT_EQ(model->anims.size(), 2u);
    ASSERT_NE(model->currentAnim, nullptr);
    EXPECT_EQ(model->currentAnim->name, "idle");
    EXPECT_TRUE(model->currentAnim->playing);
    EXPECT_FLOAT_EQ(model->currentAnim->speed, 3.0f);
    model->Advance(0.1f, true);
    ASSERT_NE(model->part.frameBuffer, nullptr);
    EXPECT_GT(model->part.frameBuffer->positions[1].x, 1.0f);  // blending toward the wider frame

    ASSERT_EQ(model->triggers.size(), 1u);
    const auto* trigger = dynamic_cast<const AreaTrigger*>(model->triggers[0].get());
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->objectMask, uint32_t{kKindHero | kKindNpc});
    EXPECT_EQ(trigger->funcIn.name, "Hello");

    placed.reset();  // the model's use of its definition ends with it
    EXPECT_EQ(ExtModelDefCount(), 0);
}

TEST_F(LocationModelTest, SizePartitionsScaleInHundredths) {
    ScratchDirectory::Write("defs/grass.txt", "(mdl (fileName m\\tree.mdl) (size 2) (sizePartition 80 120))");
    ExtendedModel model;
    model.SetLocation(&location);
    std::set<float> scales;
    for (int k = 0; k < 40; ++k) {
        ASSERT_TRUE(model.Create("defs\\grass.txt", 0));
        float s = model.part.scale.x;
        EXPECT_GE(s, 1.6f - 1e-5f);
        EXPECT_LE(s, 2.4f + 1e-5f);
        EXPECT_NEAR(s / 0.02f, std::round(s / 0.02f), 1e-3);
        scales.insert(s);
    }
    EXPECT_GT(scales.size(), 5u);
}

TEST_F(LocationModelTest, LocationKeysAndDegenerateMovesUseSoundValues) {
    ScratchDirectory::Write("defs/rock.txt",
                            "(mdl (fileName m\\tree.mdl) (autoSize 1) (_maxForceAlpha vhi) (vMoveSpeed 1 2)"
                            "  (clearPath 0))");
    ScratchDirectory::Write("defs/bush.txt", "(mdl (fileName m\\tree.mdl) (clearPath 0))");
    ExtendedModel rock, bush;
    rock.SetLocation(&location);
    bush.SetLocation(&location);
    ASSERT_TRUE(rock.Create("defs\\rock.txt", 0));
    EXPECT_FLOAT_EQ(rock.size, 6);  // the location's square size
    EXPECT_EQ(rock.forceAlpha, 17);
    EXPECT_FLOAT_EQ(rock.vMoveRate, 0);             // no distance to move: no rate (never NaN)
    ASSERT_TRUE(bush.Create("defs\\bush.txt", 7));  // out of range: a random one
    EXPECT_EQ(bush.forceAlpha, 34);                 // no clear path: the high level
    ASSERT_TRUE(bush.Create("defs\\bush.txt", 0));  // again: still one use
    EXPECT_EQ(GetExtModelDef("defs\\bush.txt", nullptr)->useCount, 1);
}

// Each key of an object's entry sets its value; one the object does not know is left to the caller.
TEST_F(LocationModelTest, ObjectEntryKeysSetTheirValues) {
    const std::map<std::string, std::string> files{
        {"o", "(_name rock) (_hide 1) (_addY 0.5) (_moveX 1) (_moveY 2) (_moveZ 3) (_angUp 4) (pos 1 2 3) (shine 1)"}};
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("o", true));
    LocationModel model;
    model.SetLocation(&location);
    std::string known;
    for (int i = 1; i < parcon.root->Count(); ++i) {
        ParconCursor cursor((*parcon.root)[i].list);
        known += model.LocationObject::ReadProperty(cursor, nullptr) ? '1' : '0';
    }
    EXPECT_EQ(known, "111111110");
    EXPECT_EQ(model.name, "rock");
    EXPECT_TRUE(model.hidden);
    EXPECT_FLOAT_EQ(model.addY, 0.5f);
    EXPECT_FLOAT_EQ(model.moveX, 1);
    EXPECT_FLOAT_EQ(model.moveY, 2);
    EXPECT_FLOAT_EQ(model.moveZ, 3);
    EXPECT_FLOAT_EQ(model.angUp, 4);
    const Vector3 at = model.GetPosition();
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{1, 2, 3}));
}

TEST_F(LocationModelTest, OtherModelsCastShadowsButNotOnThemselves) {
    LocationModel wall;
    wall.SetLocation(&location);
    wall.part.SetModelByName("m\\wall.mdl");
    wall.SetPosition({0, 0, 0});
    wall.part.UpdateBounds();
    location.SetLightDir({0, 0, 1});  // the sun shines along +z: points behind the wall (z > 0) are shaded
    PtrArray casters;
    casters.Append(static_cast<RayTestable*>(&wall));

    EXPECT_FLOAT_EQ(TraceSunShadow({0, 5, 5}, location.LightDir(), 0.5f, nullptr, &casters, 0.1f), 0.5f);
    EXPECT_FLOAT_EQ(TraceSunShadow({0, 5, -5}, location.LightDir(), 0.5f, nullptr, &casters, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(TraceSunShadow({20, 5, 5}, location.LightDir(), 0.5f, nullptr, &casters, 0.1f), 1.0f);
    const PlacedModel* self = &wall;
    EXPECT_FLOAT_EQ(TraceSunShadow({0, 5, 5}, location.LightDir(), 0.5f, self, &casters, 0.1f), 1.0f);
    wall.SetHidden(true);
    EXPECT_FLOAT_EQ(TraceSunShadow({0, 5, 5}, location.LightDir(), 0.5f, nullptr, &casters, 0.1f), 1.0f);
    wall.SetHidden(false);

    // The nearest of several objects answers, with its distance.
    LocationModel nearer;
    nearer.SetLocation(&location);
    nearer.part.SetModelByName("m\\wall.mdl");
    nearer.SetPosition({0, 0, -3});
    nearer.part.UpdateBounds();
    casters.Append(static_cast<RayTestable*>(&nearer));
    float distance = 1e9f;
    Vector3 hit;
    EXPECT_EQ(location.RayTestObjects(&casters, {0, 5, -10}, {0, 5, 10}, &hit, &distance, false, nullptr), &nearer);
    EXPECT_NEAR(distance, 7, 1e-4);

    // Baked with the casters: min(angle factor, shadow light).
    LocationModel shaded;
    shaded.SetLocation(&location);
    shaded.part.SetModelByName("m\\tree.mdl");
    shaded.SetPosition({0, 0, 5});
    SunBakeArgs args;
    args.casters = &casters;
    auto colours = BakeSunLight(*shaded.part.model, shaded.part.GetWorldMatrix(), args);
    uint32_t grey = (*colours)[0][0] & 0xFF;
    EXPECT_LE(grey, 0x7Fu);
}

// Two posts with a gap between them: a model that casts its shadow from its box shades the gap for the sun's
// rays of other objects; otherwise its triangles alone do, and the editor's pick goes through the gap either way.
TEST_F(LocationModelTest, AModelCastingFromItsBoxShadesTheWholeBox) {
    ScratchDirectory::Write(
        "m/posts.mdl", WriteMdl2({Rectangle("wall.tga", -5, 0, -4, 10, 0), Rectangle("wall.tga", 4, 0, 5, 10, 0)}));
    location.SetLightDir({0, 0, 1});  // along +z: the gap's shadow falls at z > 0
    for (const bool fromBox : {false, true}) {
        SCOPED_TRACE(fromBox);
        LocationModel posts;
        posts.SetLocation(&location);
        posts.part.SetModelByName("m\\posts.mdl");
        posts.SetPosition({0, 0, 0});
        posts.shadowFromBox = fromBox;
        PtrArray casters;
        casters.Append(static_cast<RayTestable*>(&posts));
        EXPECT_FLOAT_EQ(TraceSunShadow({0, 5, 5}, location.LightDir(), 0.5f, nullptr, &casters, 0.1f),
                        fromBox ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(TraceSunShadow({4.5f, 5, 5}, location.LightDir(), 0.5f, nullptr, &casters, 0.1f), 0.5f)
            << "behind a post";
        const PlacedModel* self = &posts;
        EXPECT_FLOAT_EQ(TraceSunShadow({0, 5, 5}, location.LightDir(), 0.5f, self, &casters, 0.1f), 1.0f)
            << "not on itself";
        float distance = 1e9f;
        EXPECT_EQ(location.RayTestObjects(&casters, {0, 5, -10}, {0, 5, 10}, nullptr, &distance, false, nullptr),
                  nullptr)
            << "the pick";
    }
}

TEST_F(LocationModelTest, LightPointsAndTriggersCopy) {
    DevLightPoint point;
    point.light = {0xFF0000FF, 10, 0.5f, 0.5f, 0, {}};
    point.light.position = {0, 3, 0};
    EXPECT_FLOAT_EQ(point.FactorAt(5), 0.75f);
    EXPECT_FLOAT_EQ(point.FactorAt(10.5f), 0);

    LocationModel model;
    model.SetLocation(&location);
    model.part.SetModelByName("m\\tree.mdl");
    const Matrix4x3& m = model.part.GetWorldMatrix();
    ASSERT_NE(model.part.bakedColours, nullptr);
    uint32_t before = (*model.part.bakedColours)[0][0];
    BakePointLights(*model.part.model, point.light, m, model.part.bakedColours.get(), nullptr, 0);
    EXPECT_GT((*model.part.bakedColours)[0][0] & 0xFF, before & 0xFF);
}

// A light point on a model: within its reach it lights a model that has no baked light yet (sun first), and a
// sub-mesh that keeps one average colour keeps it with the light; out of reach nothing changes.
TEST_F(LocationModelTest, ALightPointBakesAnUnlitModelFirstAndKeepsAverageColours) {
    ScratchDirectory::Write("defs/even.txt",
                            "(mdl (fileName m\\tree.mdl) (size 2) (subMesh base.tga (averageColor 1)))");
    ExtModelDef* def = GetExtModelDef("defs\\even.txt", &location);
    ASSERT_NE(def, nullptr);
    std::unique_ptr<PlacedModel> placed(def->NewModel(&location));
    auto* model = dynamic_cast<ExtendedModel*>(placed.get());
    ASSERT_NE(model, nullptr);
    model->SetPosition({0, 0, 0});
    model->UpdateCells();
    ASSERT_NE(model->submeshSet, nullptr);
    PointLight near;
    near.colour = 0xFF0000FF;
    near.range = 10;
    near.a1 = 0.2f;
    near.position = {3, 1, 0};
    PointLight far = near;
    far.position = {300, 1, 0};

    // Out of reach, an unlit model stays unlit.
    model->part.FreeLighting();
    model->AddStaticLight(far);
    EXPECT_EQ(model->part.bakedColours, nullptr);

    // Within reach: the sun's light, then the point's blue on top of it.
    model->AddStaticLight(near);
    ASSERT_NE(model->part.bakedColours, nullptr);
    const BakedColours lit = *model->part.bakedColours;
    model->part.FreeLighting();
    model->ComputeLighting();
    ASSERT_NE(model->part.bakedColours, nullptr);
    const BakedColours sun = *model->part.bakedColours;
    ASSERT_EQ(lit.size(), sun.size());
    // Mesh 1 (the base) keeps one colour, the light's share included: every vertex of it alike, and bluer
    // than the sun alone made it.
    const size_t base = 1;
    ASSERT_GT(lit[base].size(), 1u);
    for (uint32_t colour : lit[base]) EXPECT_EQ(colour, lit[base][0]);
    EXPECT_GT(lit[base][0] & 0xFF, sun[base][0] & 0xFF);
}

}  // namespace

// A location holding one terrain effect of each class saved and read again: the same entries, the models'
// own baked light, and the wave generator's ring laid again (once) in the new location.

#include <gtest/gtest.h>

#include <string>

#include "foundation/Paths.h"
#include "location/LocationFiles.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/PlacedObjectTest.h"
#include "location_objects/terrain_effects/Shaft.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/TeMdlAnim.h"
#include "location_objects/terrain_effects/TeMovingObject.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "location_objects/terrain_effects/TePlant.h"
#include "location_objects/terrain_effects/TeShockWave.h"
#include "location_objects/terrain_effects/TeWaveGen.h"
#include "location_objects/terrain_effects/TeWeaponFire.h"
#include "location_objects/terrain_effects/Torch.h"
#include "location_objects/terrain_effects/Waterfall.h"
#include "support/LocationFileHooks.h"
#include "support/VectorMatch.h"

namespace {

// Builds a location from small definition files, saves it to text, loads that text back and checks
// that the objects return with the same state. Place creates and sets up an effect, Save turns the
// location into its three texts, Read writes those to scratch files and loads them, and Named
// finds the result by name. One location serves a whole test, so anything needed from the first
// objects must be copied before Read, and objects must be looked up afresh after it. The round
// trips end in a second save whose text must equal the first.
class TerrainEffectsFileTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        InstallLocationFileHooks();
        // The definitions have to exist before Place loads them. Their numbers return in the tests
        // as expected results: the fog's 3 divisions become 3 layers, the torch's mask count of 4
        // becomes 4 flame frames, and the sparks' (disable 1) must read back as not enabled.
        ScratchDirectory::Write("te/fog.txt", "(width 30) (divisions 3) (colorLeftTop 0.5 0.5 1 0.5)\n");
        ScratchDirectory::Write("te/waves.txt", "(goOutside 1)\n");
        ScratchDirectory::Write("te/mdl.txt", "(model \"m\\post.mdl\") (subMesh 0 (moveU 1)) (collide 1)\n");
        ScratchDirectory::Write("te/torch.txt", "(model \"m\\post.mdl\") (fileNameMask \"fl%02d.tga\" 4)\n");
        ScratchDirectory::Write("te/anim.txt", "(billboard 1) (width 6) (height 8) (fileNameMask \"fl%02d.tga\" 3)\n");
        ScratchDirectory::Write("te/sparks.txt", "(width 3) (height 5) (disable 1)\n");
    }
    // The factory and the load hooks are globals, so they are emptied here, before the base
    // fixture is torn down; otherwise this fixture's registrations would carry over into whichever
    // test runs next in the process.
    void TearDown() override {
        placedObjectFactory.Clear();
        locationLoadHooks = LocationLoadHooks{};
        PlacedObjectTest::TearDown();
    }

    // Follows a fixed order: the location is set before the definition is loaded, and position and
    // name are given before the effect is added and refreshed. The name matters as much as the
    // position, since it is the key by which Named finds the effect after a reload. The returned
    // pointer is for use up to the next Read.
    template <class T>
    T* Place(const char* name, const char* file, Vector3 at) {
        auto* effect = new T;
        effect->SetLocation(&location);
        effect->Load(file);
        effect->SetPosition(at);
        effect->SetName(name);
        AddPlacedObject(&location, effect);
        effect->Refresh(0);
        return effect;
    }
    // Colours no lighting computes, one per vertex of the model.
    static void OwnColours(LocationModel* model, uint32_t base) {
        model->part.GetWorldMatrix();
        BakedColours colours;
        // The counter runs on across meshes instead of restarting, so no two vertices share a
        // colour and a shifted or swapped mesh is noticed. With base 0xFF102000 and a first mesh
        // of 4 vertices, that mesh gets ...2000 to ...2003 and the next begins at ...2004.
        uint32_t n = 0;
        for (const Mdl2Mesh* mesh = model->part.model->meshes; mesh; mesh = mesh->next) {
            // A mesh adds its own inner list even if it has no vertices, which keeps the list's
            // index equal to the mesh's place in the chain.
            colours.emplace_back();
            for (int v = 0; v < mesh->vertexCount; ++v) colours.back().push_back(base + n++);
        }
        model->part.bakedColours = std::make_unique<BakedColours>(colours);
    }
    // A failed save is recorded without ending the test, because an ASSERT cannot be used in a
    // function that returns a value; the caller goes on with whatever texts were filled in.
    LocationFiles::Texts Save() {
        LocationFiles::Texts texts;
        EXPECT_TRUE(location.Files().MakeTexts(false, &texts));
        return texts;
    }
    // The three files share one base name and are written before the load, which is given only the
    // .trn path. Writing all of them each time keeps a .col or .area from an earlier round from
    // being paired with a newer .trn.
    void Read(const LocationFiles::Texts& texts) {
        ScratchDirectory::Write("loc/test.trn", texts.trn);
        ScratchDirectory::Write("loc/test.col", texts.col);
        ScratchDirectory::Write("loc/test.area", texts.area);
        location.Files().Load("loc\\test.trn", 0, 0, nullptr);
    }
    template <class T>
    T* Named(const char* name) {
        // Gives null both when no object has the name and when the object is of another class, so
        // a non-null result proves the class as well as the presence.
        return dynamic_cast<T*>(location.Placed().FindByName(name));
    }
};

TEST_F(TerrainEffectsFileTest, OneOfEachClassComesBackAsSaved) {
    auto* fog = Place<TeFog>("fog", "te\\fog.txt", {10, 5, 10});
    fog->SetScale({1, 0.5f, 1});
    Place<TeWaveGen>("waves", "te\\waves.txt", {-20, 0, 20});
    auto* model = Place<TeMdlAnim>("model", "te\\mdl.txt", {20, 0, -20});
    model->SetScale({2, 2, 2});
    auto* torch = Place<Torch>("torch", "te\\torch.txt", {-20, 0, -20});
    torch->SetScale({10, 20, 10});
    // The bases differ so that the two effects, which use the same model file, cannot pass with
    // each other's colours.
    OwnColours(model, 0xFF102000);
    OwnColours(torch, 0xFF304000);
    auto* anim = Place<TeAnim>("anim", "te\\anim.txt", {0, 3, 30});
    anim->SetScale({2, 2, 2});
    Place<TeParticle>("sparks", "te\\sparks.txt", {30, 1, 0});
    // Copied by value, since the comparison comes after Read, when the effects that held these
    // colours are no longer the ones in the location.
    const BakedColours modelColours = *model->BakedLight(), torchColours = *torch->BakedLight();
    // One ring is four emitters. This is the baseline for the same count after reading: a ring
    // laid twice, or an old one left behind, would give 8.
    ASSERT_EQ(location.Water().waveEmitters.size(), 4u);

    // The entries are matched only by their opening part, so the properties that follow may change
    // freely. The wave generator is the one here with a value after its file name.
    const LocationFiles::Texts once = Save();
    for (const char* entry : {"(obj TE_FOG (init \"te\\fog.txt\")", "(obj TE_WAVEGEN (init \"te\\waves.txt\" 10)",
                              "(obj TE_MDL_ANIM (init \"te\\mdl.txt\")", "(obj TORCH (init \"te\\torch.txt\")",
                              "(obj TE_ANIM (init \"te\\anim.txt\")", "(obj TE_PARTICLE (init \"te\\sparks.txt\")"})
        EXPECT_NE(once.trn.find(entry), std::string::npos) << entry;
    Read(once);

    auto* readFog = Named<TeFog>("fog");
    auto* readWaves = Named<TeWaveGen>("waves");
    auto* readModel = Named<TeMdlAnim>("model");
    auto* readTorch = Named<Torch>("torch");
    auto* readAnim = Named<TeAnim>("anim");
    auto* readSparks = Named<TeParticle>("sparks");
    // Stops the test before the pointers are used, as one missing effect would otherwise crash it.
    ASSERT_TRUE(readFog && readWaves && readModel && readTorch && readAnim && readSparks);
    EXPECT_EQ(readAnim->frames.Count(), 3);
    EXPECT_TRUE(NearVector(readAnim->GetScale(), Vector3{2, 2, 2}));
    EXPECT_TRUE(NearVector(readAnim->GetPosition(), Vector3{0, 3, 30}));
    EXPECT_EQ(readSparks->height, 5);
    EXPECT_FALSE(readSparks->IsEnabled());
    EXPECT_EQ(readFog->layers.Count(), 3);
    EXPECT_TRUE(NearVector(readFog->GetPosition(), Vector3{10, 5, 10}));
    EXPECT_TRUE(NearVector(readFog->GetScale(), Vector3{1, 0.5f, 1}));
    EXPECT_TRUE(readWaves->goOutside);
    EXPECT_EQ(location.Water().waveEmitters.size(), 4u) << "one ring, laid at its place";
    // The generator stands at x = -20 and its first emitter 10 further along x, at -20 + 10 = -10.
    // A ring laid before the position was restored would be centred elsewhere.
    EXPECT_TRUE(NearVector(readWaves->emitters.front()->Position(), Vector3{-10, 0, 20}));
    EXPECT_TRUE(readModel->collide);
    EXPECT_TRUE(NearVector(readModel->GetScale(), Vector3{2, 2, 2}));
    EXPECT_FLOAT_EQ(readTorch->flameHeight, 10);
    EXPECT_EQ(readTorch->flameFrames.Count(), 4);
    // Checked for null first because the comparisons below dereference the pointers.
    ASSERT_NE(readModel->BakedLight(), nullptr);
    ASSERT_NE(readTorch->BakedLight(), nullptr);
    EXPECT_EQ(*readModel->BakedLight(), modelColours);
    EXPECT_EQ(*readTorch->BakedLight(), torchColours);

    // Saved again: the same files.
    const LocationFiles::Texts twice = Save();
    // Comparing whole texts catches what the field checks above leave out, such as a value that
    // drifts slightly with each save.
    EXPECT_EQ(twice.trn, once.trn);
    EXPECT_EQ(twice.col, once.col);
}

// A bare moving effect (no arguments) makes nothing when read back; it must not stop the rest being saved.
TEST_F(TerrainEffectsFileTest, ABareMovingEffectIsDroppedOnReadingAndTheRestIsSaved) {
    // Built by hand because Place would load a definition, and the point is an effect that has
    // none.
    auto* bare = new TeMovingObject;
    bare->SetLocation(&location);
    AddPlacedObject(&location, bare);
    Place<TeFog>("fog", "te\\fog.txt", {10, 5, 10});

    const LocationFiles::Texts once = Save();
    // The entry does get written; the effect disappears only on reading, so the save must not be
    // expected to filter it.
    EXPECT_NE(once.trn.find("(obj TE_MOVINGOBJECT"), std::string::npos);
    Read(once);
    EXPECT_NE(Named<TeFog>("fog"), nullptr);
    // The bare effect was given no name, so its absence can only be shown by walking the objects
    // and comparing class names.
    for (const PlacedObject* object : location.Placed().objects)
        EXPECT_STRNE(object->GetClassName(), "TE_MOVINGOBJECT");
}

TEST_F(TerrainEffectsFileTest, EveryDrawnEffectClassComesBackAsSaved) {
    // The fire has three strips, with keys bare, ending in 1 and ending in 2. They land at indexes
    // 0, 1 and 2: height1 is read back as height[1] = 10 and divisions2 as divisions[2] = 3.
    ScratchDirectory::Write("te/fire.txt",
                            "(width 4) (height 6) (divisions 2) (width1 3) (height1 10) (divisions1 2) (width2 2)"
                            " (height2 4) (divisions2 3)\n");
    ScratchDirectory::Write("te/wave.txt", "(size 12) (thickness 3) (moveSide 0.5)\n");
    ScratchDirectory::Write("te/plant.txt", "(width 4) (height 9) (divisions 3) (moveTop 1) (moveSpeed 2)\n");
    ScratchDirectory::Write("te/shaft.txt", "(height 3) (telight 1)\n");
    ScratchDirectory::Write("te/fall.txt", "(model \"m\\post.mdl\") (img \"water\") (speed 2) (color 0 0 1 1)\n");
    // The light falls one unit for each unit forward, 45 degrees below the horizontal, which is
    // where the shaft's expected angUp of -45 comes from.
    location.SetLightDir({0, -1, 1});
    auto* plant = Place<TePlant>("plant", "te\\plant.txt", {10, 2, 10});
    plant->SetScale({2, 3, 2});
    plant->SetAngle(30);
    auto* shaft = Place<Shaft>("shaft", "te\\shaft.txt", {-10, 0, 20});
    shaft->SetScale({25, 12, 20});
    auto* fall = Place<Waterfall>("fall", "te\\fall.txt", {20, 5, -20});
    fall->SetAngle(90);
    // The fire's middle strip grown by two steps in the editor: its extra height is what the entry carries.
    auto* fire = Place<TeWeaponFire>("fire", "te\\fire.txt", {-20, 0, -10});
    fire->EditScale(1 | 8);
    fire->EditScale(1 | 8);
    auto* ring = Place<TeShockWave>("ring", "te\\wave.txt", {0, 1, -30});
    ring->SetScale({21, 21, 21});
    // Taken before Read for the comparison afterwards. The directions are compared with a looser
    // tolerance because they have passed through text.
    const Vector3 plantDirection = plant->GetDirection(), fallDirection = fall->GetDirection();
    // Makes sure the edits reached the middle strip before its entry is checked. Two steps are
    // written as 40.00, so a step is 20; changing kHeightStep means changing that literal and the
    // 40 in the quad check too.
    ASSERT_FLOAT_EQ(fire->extraHeight[1], 2 * TeWeaponFire::kHeightStep);

    const LocationFiles::Texts once = Save();
    for (const char* entry :
         {"(obj TE_PLANT (init \"te\\plant.txt\")", "(obj SHAFT (init \"te\\shaft.txt\")",
          "(obj WATERFALL (init \"te\\fall.txt\")", "(obj TE_WEAPONFIRE (init \"te\\fire.txt\" 0.00 40.00 0.00)",
          "(obj TE_SHOCKWAVE (init \"te\\wave.txt\")"})
        EXPECT_NE(once.trn.find(entry), std::string::npos) << entry;
    Read(once);

    auto* readPlant = Named<TePlant>("plant");
    auto* readShaft = Named<Shaft>("shaft");
    auto* readFall = Named<Waterfall>("fall");
    auto* readFire = Named<TeWeaponFire>("fire");
    auto* readRing = Named<TeShockWave>("ring");
    ASSERT_TRUE(readPlant && readShaft && readFall && readFire && readRing);
    EXPECT_FLOAT_EQ(readFire->extraHeight[1], 2 * TeWeaponFire::kHeightStep);
    // The growth is kept apart from the height: height[1] stays at the definition's 10 while
    // extraHeight[1] holds the 40, and only the quads add them up to 50.
    EXPECT_FLOAT_EQ(readFire->height[1], 10);
    EXPECT_EQ(readFire->divisions[2], 3);
    // The middle strip's quads stand over the bottom strip and reach up through the extra height.
    ASSERT_FALSE(readFire->quads[1].empty());
    EXPECT_FLOAT_EQ(readFire->quads[1][0].corners[3].y - readFire->quads[1][0].corners[0].y, 10 + 40);
    EXPECT_TRUE(NearVector(readFire->GetPosition(), Vector3{-20, 0, -10}));
    // The radius is the definition's size of 12, unaffected by the scale of 21, which is restored
    // separately.
    EXPECT_FLOAT_EQ(readRing->outerRadius, 12);
    EXPECT_FLOAT_EQ(readRing->thickness, 3);
    EXPECT_FLOAT_EQ(readRing->moveSide, 0.5f);
    EXPECT_TRUE(NearVector(readRing->GetScale(), Vector3{21, 21, 21}));
    EXPECT_TRUE(NearVector(readRing->GetPosition(), Vector3{0, 1, -30}));
    EXPECT_EQ(readPlant->blades.size(), 3u);
    EXPECT_FLOAT_EQ(readPlant->height, 9);
    EXPECT_TRUE(NearVector(readPlant->GetPosition(), Vector3{10, 2, 10}));
    EXPECT_TRUE(NearVector(readPlant->GetScale(), Vector3{2, 3, 2}));
    EXPECT_TRUE(NearVector(readPlant->GetDirection(), plantDirection, 1e-3f));
    EXPECT_FLOAT_EQ(readShaft->height, 3);
    EXPECT_TRUE(readShaft->common.telight);
    EXPECT_TRUE(NearVector(readShaft->GetScale(), Vector3{25, 12, 20}));
    EXPECT_NEAR(readShaft->angUp, -45, 1e-2) << "aimed at the sun again";
    EXPECT_EQ(readFall->speed, 2);
    // The definition's (color 0 0 1 1) is red, green, blue, alpha. Packed with alpha in the top
    // byte it gives FF, 00, 00, FF.
    EXPECT_EQ(readFall->baseColour, 0xFF0000FFu);
    ASSERT_NE(readFall->model, nullptr);
    EXPECT_NE(readFall->model->meshes, nullptr);
    EXPECT_TRUE(NearVector(readFall->GetPosition(), Vector3{20, 5, -20}));
    EXPECT_TRUE(NearVector(readFall->GetDirection(), fallDirection, 1e-3f));

    const LocationFiles::Texts twice = Save();
    EXPECT_EQ(twice.trn, once.trn);
}

// An entry whose direction points up or down (a hand-edited file; a particle emitter's entry without "dir"
// faces up as its definition leaves it) stands on the ground or off it by its heading, as the entry the
// writer makes of it keeps only the heading: the load and a reload of what it saves keep the same objects.
TEST_F(TerrainEffectsFileTest, AnEffectFacingUpInItsEntryIsKeptOrDroppedByItsHeadingOnEveryLoad) {
    // Upright, the strip's top leans back 20 * sin(1 degree), about 0.35, so at x = 60.1 it would
    // reach 59.75 and touch the ground. Along its heading it covers 60.1 to 80.1 and misses, which
    // is why that case expects it dropped.
    ScratchDirectory::Write("te/strip.txt", "(width 4) (height 20) (fileNameMask \"fl%02d.tga\" 2)\n");
    struct Case {
        const char* entry;  // the entry's class, creation arguments and position
        // Printed with two decimals into the entry's _angUp, so 89.99 survives exactly.
        float angleUp;
        const char* dir;  // its "dir" property ("" for none)
        // Worked from the heading. At x = 62 facing +x the emitter's box covers 62 to 77, off the
        // ground, though upright it would cover 59 to 65 and stay. At x = 64 facing -x it covers
        // 49 to 64 and is kept, though upright it would cover 61 to 67 and be dropped.
        bool kept;
    };
    // The ground runs to x = 60 and z = 60. Upright, the emitter's box reaches 3 to either side of its position
    // and the strip's top leans a third of a unit back (it is drawn a degree off its direction); along its
    // heading the emitter's box runs 15 forward, the strip's 20.
    const Case cases[] = {
        {"TE_PARTICLE (init \"te\\sparks.txt\") (pos 62 1 0)", 89.99f, " (dir 1 50 0)", false},
        {"TE_PARTICLE (init \"te\\sparks.txt\") (pos 64 1 0)", 89.99f, " (dir -1 50 0)", true},
        {"TE_PARTICLE (init \"te\\sparks.txt\") (pos 62 1 0)", -30, " (dir 0.5 -3 0)", false},
        {"TE_PARTICLE (init \"te\\sparks.txt\") (pos 0 1 62)", 0, "", false},
        {"TE_ANIM (init \"te\\strip.txt\") (pos 60.1 1 0)", 89.99f, " (dir 1 500 0)", false},
        {"TE_ANIM (init \"te\\strip.txt\") (pos 65 1 0)", 89.99f, " (dir -1 50 0)", true},
    };
    // Saved while the location holds no effects. Each case adds its one entry to a fresh copy, so
    // no case's object reaches the next through the text.
    const LocationFiles::Texts empty = Save();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << c.dir << " up " << c.angleUp);
        LocationFiles::Texts texts = empty;
        texts.trn += FormatText("(obj %s (_name \"tilted\") (_angUp %.2f)%s)\n", c.entry, c.angleUp, c.dir);
        Read(texts);
        // The first load sees the tilted direction as written, the second sees what the save made
        // of it; both must decide alike, or an object would vanish on a later load.
        EXPECT_EQ(location.Placed().FindByName("tilted") != nullptr, c.kept);
        const LocationFiles::Texts once = Save();
        Read(once);
        EXPECT_EQ(location.Placed().FindByName("tilted") != nullptr, c.kept);
        const LocationFiles::Texts twice = Save();
        EXPECT_TRUE(twice.trn == once.trn) << once.trn.substr(once.trn.find("(obj"), 300);
        EXPECT_TRUE(twice.col == once.col);
    }
}

}  // namespace

// Placed models in the editor and across saves: turns and scale steps, the half-cell they cover, named
// animations and the box they leave, baked light from the light file or baked afresh, the state record,
// and model file names that could not be written back.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Angles.h"
#include "foundation/Console.h"
#include "foundation/FileStream.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ModelState.h"
#include "models/BakedLight.h"
#include "models/ExtendedModel.h"
#include "models/ModelCache.h"
#include "models/ModelsHooks.h"
#include "models/ParconText.h"
#include "support/DecimalCommaLocale.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// A direction whose heading (HeadingDeg) is the degrees given.
Vector3 DirectionOfHeading(float degrees) {
    float a = (degrees + 90) * kPi / 180;
    return {std::sin(a), 0, -std::cos(a)};
}

class LocationModelEdit : public ::testing::Test {
protected:
    void SetUp() override {
        staticModelHooks.currentLocation = CurrentLocationForModels;
        staticModelHooks.fxDetailFlags = [] { return 31u; };
        placedModelHooks.newTrigger = NewAreaTrigger;
        placedModelHooks.newExtendedModel = NewExtendedModel;
        SetCurrentLocation(&location);
        location.CreateGrid(4, 3, 10, 10, 1);
        ScratchDirectory::Write("m/tree.mdl",
                                WriteMdl2({Rectangle("base.tga", -1, 0, 1, 1), Rectangle("top.tga", -1, 1, 1, 2)}));
        ScratchDirectory::Write("m/tree1.mdl",
                                WriteMdl2({Rectangle("base.tga", -1, 0, 1, 1), Rectangle("top.tga", -1, 1, 3, 2)}));
        ScratchDirectory::Write("m/rock.mdl", WriteMdl2({Rectangle("rock.tga", -2, 0, 2, 2)}));
        ScratchDirectory::Write("defs/tree.txt",
                                "(mdl (fileName m\\tree.mdl)"
                                "  (txr winter (subMesh 1 (color 0 0 1)))"
                                "  (anim (name Fall) (frame m\\tree.mdl) (frame m\\tree1.mdl) (frameRate 2))"
                                "  (anim (name idle) (frame m\\tree.mdl) (frame m\\tree.mdl)))");
    }
    void TearDown() override {
        location.Free();
        FreeExtModelDefs();
        SetCurrentLocation(nullptr);
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
    }

    // A model of the location showing the file.
    LocationModel* NewModel(const char* file) {
        auto* model = new LocationModel;
        model->SetLocation(&location);
        model->part.SetModelByName(file);
        location.Placed().Add(model);
        return model;
    }
    ExtendedModel* NewTree() {
        auto* model = new ExtendedModel;
        model->SetLocation(&location);
        EXPECT_TRUE(model->Create("defs\\tree.txt", 0));
        model->StopAnim();
        location.Placed().Add(model);
        return model;
    }

    ScratchDirectory scratch;
    Location location;
};

TEST_F(LocationModelEdit, TurnSteps) {
    struct Case {
        float heading;
        int step;
        float turn;
    };
    const Case cases[] = {
        {0, 1, 3},  {0, -1, -3},  {10, 6, 22.5f},  {10, -6, -22.5f}, {10, 4, 0},  {10, 5, 0},    {10, 0, 0},
        {10, 2, 0}, {90, 14, 90}, {120, -14, -30}, {100, 14, 80},    {0, 14, 90}, {0, -14, -90}, {-30, 14, 30},
    };
    LocationModel* model = NewModel("m\\rock.mdl");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << " step " << c.step);
        model->SetDirection(DirectionOfHeading(c.heading));
        float before = HeadingDeg(model->GetDirection());
        EXPECT_FLOAT_EQ(model->RotateStep(c.step), c.turn);
        EXPECT_NEAR(AngleDifference(before, HeadingDeg(model->GetDirection())), c.turn, 1e-3);
    }
    // A direction read too large for a float faces +x; one without a heading (not a number) turns as from 0.
    ParconText parcon;
    const ParconList* list = parcon.Parse("(dir 1e80 0 -1e80)");
    ASSERT_NE(list, nullptr);
    ParconCursor dir(list);
    ASSERT_TRUE(model->ReadProperty(dir, nullptr));
    EXPECT_FLOAT_EQ(model->GetDirection().x, 1);
    EXPECT_FLOAT_EQ(model->GetDirection().z, 0);
    model->part.direction = {NAN, 0, 1};
    EXPECT_FLOAT_EQ(model->RotateStep(14), 90);
    // SetModelAngle turns by the degrees given.
    model->SetDirection(DirectionOfHeading(0));
    model->SetModelAngle(45);
    EXPECT_NEAR(AngleDifference(0, HeadingDeg(model->GetDirection())), 45, 1e-3);
}

// A model keeps its tilt (angUp) through the editor's turns: SetAngle and every step that is not 0 tilt the
// turned heading again, also when the direction had been set flat meanwhile; SetModelAngle and a step of 0 do not.
TEST_F(LocationModelEdit, TurnsTiltTheModelAgain) {
    struct Case {
        const char* what;
        std::function<void(LocationModel&)> turn;
        float heading;
        bool tilted;
    };
    const Case cases[] = {
        {"SetAngle", [](LocationModel& m) { m.SetAngle(90); }, 100, true},
        {"a step of 3 degrees", [](LocationModel& m) { m.RotateStep(1); }, 13, true},
        {"a step that turns nothing", [](LocationModel& m) { m.RotateStep(4); }, 10, true},
        {"a step of 0", [](LocationModel& m) { m.RotateStep(0); }, 10, false},
        {"SetModelAngle", [](LocationModel& m) { m.SetModelAngle(45); }, 55, false},
    };
    LocationModel* model = NewModel("m\\rock.mdl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->SetAngleUp(30);
        model->SetDirection(DirectionOfHeading(10));  // flat, the tilt still asked for
        c.turn(*model);
        const Vector3 d = model->GetDirection();
        EXPECT_NEAR(AngleDifference(c.heading, HeadingDeg(d)), 0, 1e-3);
        EXPECT_NEAR(d.y, c.tilted ? 0.5f : 0.0f, 1e-5);
        EXPECT_NEAR(d.Length(), 1, 1e-5);
        // The drawn model follows the direction.
        EXPECT_NEAR(model->part.direction.y, d.y, 1e-6);
    }
}

TEST_F(LocationModelEdit, ScaleSteps) {
    struct Case {
        Vector3 scale;
        int flags;
        Vector3 result;
    };
    const Case cases[] = {
        {{0.7f, 1, 1}, 2 | 4, {0.5f, 1, 1}},        // shrinking stops at 0.5
        {{1, 1, 1}, 1 | 0x1C, {1.5f, 1.5f, 1.5f}},  // growing every axis
        {{2, 2, 2}, 1 | 2 | 8, {2, 2.5f, 2}},       // grow wins over shrink
        {{0.7f, 3, 0.2f}, 2 | 0x1C, {0.5f, 2.5f, 0.5f}},
        {{1, 2, 3}, 0x1C, {1, 2, 3}},  // no direction: nothing
    };
    LocationModel* model = NewModel("m\\rock.mdl");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        model->SetScale(c.scale);
        model->EditScale(c.flags);
        EXPECT_FLOAT_EQ(model->GetScale().x, c.result.x);
        EXPECT_FLOAT_EQ(model->GetScale().y, c.result.y);
        EXPECT_FLOAT_EQ(model->GetScale().z, c.result.z);
    }
}

TEST_F(LocationModelEdit, CoversTheOneHalfCellInsideTheGrid) {
    struct Case {
        int column, row;
        bool covered;
    };
    // 4 x 3 squares: half-cell columns 0..8, rows 0..6.
    const Case cases[] = {{0, 0, true}, {8, 6, true}, {9, 0, false}, {0, 7, false}, {-1, 3, false}, {3, -1, false}};
    LocationModel* model = NewModel("m\\rock.mdl");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        std::vector<CoveredCell> cells;
        EXPECT_EQ(model->GetCoveredCells(c.column, c.row, cells), c.covered);
        ASSERT_EQ(cells.size(), c.covered ? 1u : 0u);
        if (!c.covered) continue;
        EXPECT_EQ(cells[0].column, c.column);
        EXPECT_EQ(cells[0].row, c.row);
    }
    LocationModel loose;
    std::vector<CoveredCell> cells;
    EXPECT_FALSE(loose.GetCoveredCells(0, 0, cells));
}

TEST_F(LocationModelEdit, AnimationsByNameInAnyCaseAndTheirBoxUndoneWhenStopped) {
    ExtendedModel* tree = NewTree();
    const Vector3 ownMax = tree->part.model->bboxMax;
    EXPECT_FALSE(tree->PlayAnim("fly", 1, 1));
    EXPECT_EQ(tree->currentAnim, nullptr);
    ASSERT_TRUE(tree->PlayAnim("fALL", 2, 1));
    ASSERT_NE(tree->currentAnim, nullptr);
    EXPECT_EQ(tree->currentAnim->name, "Fall");
    tree->Advance(0.4f, true);
    EXPECT_GT(tree->part.modelBoxMax.x, ownMax.x + 0.1f);  // the wider frame widens the box
    const float animatedBounds = tree->boundsMax.x - tree->boundsMin.x;
    EXPECT_TRUE(tree->StopAnim());
    EXPECT_EQ(tree->currentAnim, nullptr);
    EXPECT_EQ(tree->part.frameBuffer, nullptr);
    EXPECT_FLOAT_EQ(tree->part.modelBoxMax.x, ownMax.x);
    EXPECT_LT(tree->boundsMax.x - tree->boundsMin.x, animatedBounds - 0.1f);  // filed again with the own box
    EXPECT_FALSE(tree->StopAnim());
    EXPECT_TRUE(tree->HasState());
    EXPECT_FALSE(NewModel("m\\rock.mdl")->HasState());
}

TEST_F(LocationModelEdit, TheStateRecordRoundTripsInTheCLocale) {
    ExtendedModel* tree = NewTree();
    ASSERT_TRUE(tree->PlayAnim("fall", 3, 2));
    tree->AdvanceAnim(0.25f);
    ASSERT_TRUE(tree->SetTexture("WINTER"));
    S_MODEL record;
    tree->SaveState(record);

    std::string text;
    const bool comma = UseDecimalCommaLocale();
    record.Write(text, 2);
    std::setlocale(LC_NUMERIC, "C");
    if (comma) SCOPED_TRACE("under a decimal-comma locale");
    // elapsed 0.25 x speed 2; three passes of one second.
    EXPECT_EQ(text, "  (id " + std::to_string(tree->locationId.Value()) +
                        ")\n  (anim Fall 0.500 3.00 2.00)\n  (txr WINTER)\n");

    ParconText parcon;
    const ParconList* list = parcon.Parse("(state\n" + text + ")");
    ASSERT_NE(list, nullptr);
    S_MODEL read;
    ParconCursor cursor(list);
    int known = 0;
    while (cursor.Next()) {
        ParconCursor item(cursor.GetList());
        known += read.ReadItem(item) ? 1 : 0;
    }
    EXPECT_EQ(known, 3);

    ExtendedModel* other = NewTree();
    other->RestoreState(read);
    ASSERT_NE(other->currentAnim, nullptr);
    EXPECT_EQ(other->currentAnim->name, "Fall");
    EXPECT_FLOAT_EQ(other->currentAnim->elapsed, 0.5f);
    EXPECT_FLOAT_EQ(other->currentAnim->runLength, tree->currentAnim->runLength);
    EXPECT_FLOAT_EQ(other->currentAnim->speed, 2);
    EXPECT_TRUE(other->currentAnim->playing);
    EXPECT_STREQ(other->GetTextureName(), "WINTER");
    // It stands in the pose it was saved in at once, its box widened by the wider frame, before any update.
    ASSERT_GT(tree->part.modelBoxMax.x, tree->part.model->bboxMax.x + 0.1f);
    EXPECT_FLOAT_EQ(other->part.modelBoxMax.x, tree->part.modelBoxMax.x);
    EXPECT_EQ(other->currentAnim->frameA, tree->currentAnim->frameA);
    EXPECT_FLOAT_EQ(other->currentAnim->blend, tree->currentAnim->blend);

    // A record without an animation stops the one playing.
    other->RestoreState(S_MODEL{});
    EXPECT_EQ(other->currentAnim, nullptr);

    // The animation goes on from the time saved, whatever the speed: a paused animation (speed 0) too, and one
    // whose time lies past its run has ended at the run's end.
    const struct {
        float elapsed, repeats, speed;
        bool playing;
    } times[] = {{1.25f, 3, 2, true}, {1.25f, 3, 0, true}, {0.4f, 3, 0.5f, true}, {5.0f, 1, 1, false}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.speed);
        S_MODEL saved;
        saved.anim = S_MODEL::Anim{"Fall", t.elapsed, t.repeats, t.speed};
        other->RestoreState(saved);
        ASSERT_NE(other->currentAnim, nullptr);
        EXPECT_NEAR(other->currentAnim->elapsed, std::min(t.elapsed, other->currentAnim->runLength), 1e-5f);
        const MorphAnim& anim = *other->currentAnim;
        EXPECT_NEAR(std::fmod(anim.passTime, anim.duration), std::fmod(anim.elapsed, anim.duration), 1e-4f);
        EXPECT_EQ(other->currentAnim->speed, t.speed);
        EXPECT_EQ(other->currentAnim->playing, t.playing);
    }
}

TEST_F(LocationModelEdit, LightComesFromTheLightFileOrIsBakedAfresh) {
    LocationModel* rock = NewModel("m\\rock.mdl");
    // No file: baked, and false.
    EXPECT_FALSE(rock->LoadLighting(nullptr));
    ASSERT_NE(rock->part.bakedColours, nullptr);
    const BakedColours baked = *rock->part.bakedColours;

    // Written and read again by a model of the same file.
    (*rock->part.bakedColours)[0][1] = 0xFF123456;
    {
        FileStream out;
        out.Open("light.bin", 'c');
        rock->SaveLighting(&out);
        out.Close();
    }
    LocationModel* copy = NewModel("m\\rock.mdl");
    FileStream in;
    in.Open("light.bin", 'r');
    EXPECT_TRUE(copy->LoadLighting(&in));
    ASSERT_NE(copy->part.bakedColours, nullptr);
    EXPECT_EQ(*copy->part.bakedColours, *rock->part.bakedColours);
    EXPECT_EQ(copy->part.bakedSizes, rock->part.bakedSizes);
    EXPECT_TRUE(copy->part.matrixValid);  // brought up to date without a bake over the file's colours

    // A block of another model does not fit: baked afresh, false.
    LocationModel* tree = NewModel("m\\tree.mdl");
    in.Seek(0);
    EXPECT_FALSE(tree->LoadLighting(&in));
    ASSERT_NE(tree->part.bakedColours, nullptr);
    EXPECT_EQ(tree->part.bakedColours->size(), 2u);
    EXPECT_EQ(baked.size(), 1u);
}

TEST_F(LocationModelEdit, ModelFileNamesThatCouldNotBeWrittenBackAreRefused) {
    Console testConsole;
    testConsole.Init(64, 4096);
    Console* previous = console;
    console = &testConsole;
    ScratchDirectory::Write("m/we\"ird.mdl", WriteMdl2({Rectangle("rock.tga", -2, 0, 2, 2)}));
    for (const char* name : {"m\\we\"ird.mdl", "m\\rock.mdl\n(obj MODEL)", "m\\rock.mdl\r"}) {
        SCOPED_TRACE(name);
        LocationModel model;
        model.part.SetModelByName("m\\rock.mdl");
        model.part.SetModelByName(name);
        ASSERT_NE(model.part.model, nullptr);
        EXPECT_EQ(model.GetCreateArgs(), "\"m\\rock.mdl\"");
        EXPECT_NE(std::string(testConsole.Line(0)).find("refused"), std::string::npos);
    }
    console = previous;
    testConsole.Free();
}

}  // namespace

// Extended models on a generated location: the half-cells a variant's placement rules and fills cover,
// the creation arguments naming the chosen variant, the editor's variant copies, the path answers of a
// model read without "init", and placing again on the upper level.

#include <map>
#include <set>
#include <utility>

#include "foundation/Parcon.h"
#include "location/LocationFiles.h"
#include "location/LocationPicks.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/PlacedObjectTest.h"
#include "models/ExtendedModel.h"
#include "support/LocationFileHooks.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

// Creation arguments as the location reader hands them over: a cursor on the "init" list.
bool CreateFrom(ExtendedModel& model, const std::string& args) {
    std::map<std::string, std::string> files{{"args", "(init " + args + ")"}};
    Parcon parcon(MemoryFileOpener(&files));
    if (!parcon.Parse("args", false) || !parcon.root || parcon.root->Count() != 2) return false;
    ParconCursor cursor((*parcon.root)[1].list);
    return model.CreateFromArgs(cursor);
}

// A flat plate 2 x 2 model units wide at model height 1 (z up): at scale 12 it is 24 across and 12 high.
std::string Plate() {
    mdl2test::MeshSpec m;
    m.name = "plate.tga";
    m.positions = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    m.boxMin = {-1, -1, 1};
    m.boxMax = {1, 1, 1};
    m.uvSets = {{0, 0, 1, 0, 1, 1, 0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return mdl2test::WriteMdl2({m});
}

class ExtendedModelPlacement : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        ScratchDirectory::Write("m/plate.mdl", Plate());
    }
    void TearDown() override {
        owned.clear();
        PlacedObjectTest::TearDown();
        placedObjectFactory.Clear();
        locationLoadHooks = LocationLoadHooks{};
        FreeExtModelDefs();
    }
    // An extended model of the location from a definition of one variant, standing on half-cell (c, r).
    ExtendedModel* Make(const std::string& name, const std::string& variantKeys, int c = 12, int r = 12) {
        ScratchDirectory::Write("defs/" + name, "(mdl " + variantKeys + ")\n");
        auto* model = new ExtendedModel;
        model->SetLocation(&location);
        EXPECT_TRUE(model->Create(("defs\\" + name).c_str(), 0));
        owned.emplace_back(model);
        model->SetPosition(location.Grid().CellAt(c, r)->centre);
        return model;
    }
    static Cells Covered(ExtendedModel& model, int c, int r, bool ignoreRules = false, bool fill = true) {
        std::vector<CoveredCell> list;
        if (!model.GetCoveredCells(c, r, list, ignoreRules, fill)) return {{-1, -1}};
        Cells cells;
        for (const CoveredCell& cell : list) cells.insert({cell.column, cell.row});
        EXPECT_EQ(cells.size(), list.size()) << "a half-cell listed twice";
        return cells;
    }
    // Every half-cell of the grid within radius (x/z) of half-cell (c, r), counted from the grid itself.
    Cells Within(int c, int r, float radius) const {
        const Vector3 p = location.Grid().CellAt(c, r)->centre;
        Cells cells;
        for (int row = 0; row <= 24; ++row)
            for (int column = 0; column <= 24; ++column) {
                const Vector3 q = location.Grid().CellAt(column, row)->centre;
                const float dx = q.x - p.x, dz = q.z - p.z;
                if (dx * dx + dz * dz <= radius * radius + 1e-3f) cells.insert({column, row});
            }
        return cells;
    }

    std::vector<std::unique_ptr<ExtendedModel>> owned;
};

TEST_F(ExtendedModelPlacement, VertexRulesDecideTheHalfCellUnlessIgnored) {
    ExtendedModel& midle = *Make("midle.txt", "(fileName \"m\\\\post.mdl\") (placeOnVertex \"midle\")");
    ExtendedModel& mainEdge =
        *Make("mainedge.txt", "(fileName \"m\\\\post.mdl\") (placeOnVertex \"main\") (placeOnVertex \"edge\")");
    struct Case {
        int c, r;
        bool midle, mainEdge;
    } cases[] = {
        {4, 6, false, true}, {5, 7, true, false}, {5, 6, false, true}, {0, 0, false, true}, {24, 23, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.c << ", " << k.r);
        const Cells one{{k.c, k.r}};
        EXPECT_EQ(Covered(midle, k.c, k.r) == one, k.midle);
        EXPECT_EQ(Covered(mainEdge, k.c, k.r) == one, k.mainEdge);
        // Group members ignore the rules: any half-cell inside the grid.
        EXPECT_EQ(Covered(midle, k.c, k.r, true), (Cells{{k.c, k.r}}));
    }
    // Outside the grid nothing is accepted, rules or not.
    for (std::pair<int, int> outside : {std::pair{-1, 5}, {25, 5}, {5, 25}})
        EXPECT_EQ(Covered(midle, outside.first, outside.second, true), (Cells{{-1, -1}}));
}

TEST_F(ExtendedModelPlacement, CircleFillGrowsWithThePartScale) {
    ExtendedModel& rock = *Make("circle.txt", "(fileName \"m\\\\post.mdl\") (size 12) (fillType \"circle\" 10)");
    ASSERT_FLOAT_EQ(rock.part.scale.x, 12.0f);
    EXPECT_EQ(Covered(rock, 12, 12), Within(12, 12, 10));
    EXPECT_EQ(Within(12, 12, 10).size(), 13u);
    rock.SetScale({24, 24, 24});
    EXPECT_EQ(Covered(rock, 12, 12), Within(12, 12, 20));
    EXPECT_EQ(Within(12, 12, 20).size(), 49u);
    // Near the edge the circle is clipped to the grid; without fill only the one half-cell.
    EXPECT_EQ(Covered(rock, 0, 0), Within(0, 0, 20));
    EXPECT_EQ(Covered(rock, 12, 12, false, false), (Cells{{12, 12}}));
}

TEST_F(ExtendedModelPlacement, ModelFillCountsTheTrianglesBelowTheHeightLimit) {
    // The plate is 24 across and 12 above the ground: the half-cells at most 12 from the centre lie under it.
    struct Case {
        const char* name;
        const char* fill;
        size_t cells;
    } cases[] = {{"nolimit.txt", "(fillType \"model\" 0)", 25},
                 {"high.txt", "(fillType \"model\" 20)", 25},
                 {"low.txt", "(fillType \"model\" 5)", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExtendedModel& roof = *Make(k.name, std::string("(fileName \"m\\\\plate.mdl\") ") + k.fill);
        const Cells cells = Covered(roof, 12, 12);
        EXPECT_EQ(cells.size(), k.cells);
        for (const auto& [c, r] : cells) EXPECT_TRUE(std::abs(c - 12) <= 2 && std::abs(r - 12) <= 2);
    }
}

TEST_F(ExtendedModelPlacement, CreateArgsNameTheChosenVariant) {
    ScratchDirectory::Write(
        "defs/three.txt",
        "(mdl (fileName \"m\\\\post.mdl\") (size 10))\n(mdl (fileName \"m\\\\post.mdl\") (size 20))\n"
        "(mdl (fileName \"m\\\\plate.mdl\") (size 30))\n");
    for (int round = 0; round < 12; ++round) {
        ExtendedModel model;
        model.SetLocation(&location);
        ASSERT_TRUE(model.Create("defs\\three.txt", -1));  // at random
        const std::string args = model.GetCreateArgs();
        const int index = model.definition->VariantIndex(model.variant);
        ASSERT_GE(index, 0);
        EXPECT_EQ(args, "\"defs\\three.txt\" " + std::to_string(index));
        // Read back, the same variant comes out.
        ExtendedModel copy;
        copy.SetLocation(&location);
        ASSERT_TRUE(CreateFrom(copy, args));
        EXPECT_EQ(copy.variant, model.variant);
        EXPECT_FLOAT_EQ(copy.size, model.size);
    }
}

TEST_F(ExtendedModelPlacement, AModelWithoutInitWritesNothingAndClearsNoPath) {
    ExtendedModel bare;
    bare.SetLocation(&location);
    EXPECT_EQ(bare.GetCreateArgs(), "");
    EXPECT_FALSE(bare.ClearsPath());
    EXPECT_TRUE(bare.IsRemovedOutOfTrn());
    // Its empty "init" reads back as the same bare model instead of failing on a missing name.
    ExtendedModel copy;
    copy.SetLocation(&location);
    EXPECT_TRUE(CreateFrom(copy, bare.GetCreateArgs()));
    EXPECT_EQ(copy.definition, nullptr);
    // A variant decides both answers.
    ExtendedModel& kept = *Make("kept.txt", "(fileName \"m\\\\post.mdl\") (clearPath 0) (removeOutOfTrn 0)");
    EXPECT_FALSE(kept.ClearsPath());
    EXPECT_FALSE(kept.IsRemovedOutOfTrn());
    ExtendedModel& blocking = *Make("blocking.txt", "(fileName \"m\\\\post.mdl\")");
    EXPECT_TRUE(blocking.ClearsPath());
    EXPECT_TRUE(blocking.IsRemovedOutOfTrn());
}

TEST_F(ExtendedModelPlacement, VariantCopiesKeepWhatTheVariantDoesNotChoose) {
    InstallPlacedObjectHooks();
    struct Case {
        const char* name;
        const char* keys;
        bool keepsDirection, keepsScale;
    } cases[] = {{"fixed.txt", "(sizePartition 100 100)", true, true},
                 {"turning.txt", "(changeDir 1) (sizePartition 100 100)", false, true},
                 {"sized.txt", "(sizePartition 50 150)", true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ExtendedModel& source = *Make(k.name, std::string("(fileName \"m\\\\post.mdl\") ") + k.keys);
        source.moveX = 1;
        source.moveY = 2;
        source.moveZ = 3;
        source.SetDirection({0, 0, 1});
        source.SetAngleUp(10);
        source.SetScale({7, 7, 7});
        bool turned = false, rescaled = false;
        // Random choices may repeat the source's by chance: a few copies show whether they are kept.
        for (int i = 0; i < 8; ++i) {
            std::unique_ptr<ExtendedModel> copy(source.NewVariantCopy());
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->GetPosition().x, source.GetPosition().x);
            EXPECT_EQ(copy->GetPosition().z, source.GetPosition().z);
            EXPECT_EQ(copy->moveX, 1);
            EXPECT_EQ(copy->moveY, 2);
            EXPECT_EQ(copy->moveZ, 3);
            EXPECT_EQ(copy->Owner(), &location);
            const Vector3 d = copy->GetDirection(), s = copy->GetScale();
            turned |=
                std::abs(d.x - source.GetDirection().x) > 1e-3f || std::abs(d.z - source.GetDirection().z) > 1e-3f;
            rescaled |= s.x != 7.0f;
            EXPECT_EQ(copy->angUp, k.keepsDirection ? source.angUp : 0.0f);
        }
        EXPECT_EQ(turned, !k.keepsDirection);
        EXPECT_EQ(rescaled, !k.keepsScale);
    }
    // A definition that gives no model gives no copy.
    ExtendedModel bare;
    bare.SetLocation(&location);
    EXPECT_EQ(bare.NewVariantCopy(), nullptr);
}

TEST_F(ExtendedModelPlacement, ReplacingPutsTheCoveredCellsOnTheUpperLevel) {
    ExtendedModel& rock = *Make("upper.txt", "(fileName \"m\\\\post.mdl\") (size 12) (fillType \"circle\" 10)");
    LocationPicks& picks = location.Picks();
    TerrainGrid& grid = location.Grid();
    const int centre = 12 * 25 + 12;
    ASSERT_TRUE(picks.PlaceObjectInCells(&rock, centre, false, nullptr));
    auto holding = [&] {
        Cells cells;
        for (const auto& cell : grid.Cells())
            if (cell->HoldsOverObject(&rock)) cells.insert({cell->column, cell->row});
        return cells;
    };
    EXPECT_EQ(holding(), Within(12, 12, 10));
    // A ground object elsewhere in the circle's reach would stop a second ground placement, not the upper one.
    picks.ReplaceExtendedModels();
    EXPECT_EQ(grid.Cells()[centre]->vertexObjects[0], &rock);
    EXPECT_EQ(holding(), Within(12, 12, 10));
    picks.RemoveObjectFromCells(&rock);
    EXPECT_TRUE(holding().empty());
}

TEST_F(ExtendedModelPlacement, ReadingKeepsOffGroundModelsOnlyWhenTheirVariantSaysSo) {
    InstallLocationFileHooks();
    auto add = [&](const std::string& def, const std::string& keys, Vector3 at, const char* name) {
        ExtendedModel* model = Make(def, "(fileName \"m\\\\post.mdl\") " + keys);
        owned.back().release();
        model->SetPosition(at);
        model->SetName(name);
        AddPlacedObject(&location, model);
    };
    add("kept.txt", "(removeOutOfTrn 0)", {200, 0, 200}, "kept");
    add("dropped.txt", "", {200, 0, -200}, "dropped");
    add("inside.txt", "", {10, 0, 10}, "inside");
    // A bare model, as an entry without "init" makes it: written with no arguments, read back bare.
    auto* bare = new ExtendedModel;
    bare->SetLocation(&location);
    bare->SetPosition({-10, 0, -10});
    bare->SetName("bare");
    AddPlacedObject(&location, bare);

    LocationFiles::Texts texts;
    ASSERT_TRUE(location.Files().MakeTexts(false, &texts));
    EXPECT_NE(texts.trn.find("(obj EXTENDED_MODEL (init )"), std::string::npos);
    ScratchDirectory::Write("loc/test.trn", texts.trn);
    ScratchDirectory::Write("loc/test.col", texts.col);
    ScratchDirectory::Write("loc/test.area", texts.area);
    location.Files().Load("loc\\test.trn", 0, 0, nullptr);
    auto named = [&](const char* name) { return dynamic_cast<ExtendedModel*>(location.Placed().FindByName(name)); };
    ASSERT_NE(named("kept"), nullptr);
    EXPECT_EQ(named("kept")->GetCreateArgs(), "\"defs\\kept.txt\" 0");
    EXPECT_EQ(named("dropped"), nullptr);
    ASSERT_NE(named("inside"), nullptr);
    ASSERT_NE(named("bare"), nullptr);
    EXPECT_EQ(named("bare")->definition, nullptr);
    EXPECT_FALSE(named("bare")->ClearsPath());
}

}  // namespace

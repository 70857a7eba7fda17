#include <gtest/gtest.h>

#include "bindings/ObjectBindings.h"
#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/ExtendedModel.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "script/ScriptHooks.h"
#include "support/Mdl2Writer.h"
#include "support/ScriptTestFixture.h"

namespace {

class ModelBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = ObjectBindingFunctions();
        ScriptTest::SetUp();
        staticModelHooks.currentLocation = CurrentLocationForModels;
        staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
        placedModelHooks.newTrigger = NewAreaTrigger;
        placedModelHooks.newExtendedModel = NewExtendedModel;
        location = std::make_unique<Location>();
        SetCurrentLocation(location.get());
        ScratchDirectory::Write("m/tree.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("bark.tga", 0, 0, 1, 1)}));
        ScratchDirectory::Write("defs/tree.txt", "(mdl (fileName m\\tree.mdl))");
        ScratchDirectory::Write("defs/empty.txt", "(mdl (size 2))");
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        location.reset();
        FreeExtModelDefs();
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
    std::unique_ptr<Location> location;
};

}  // namespace

TEST_F(ModelBindingsTest, LoadModelExtPlacesAModelOfTheDefinition) {
    ASSERT_EQ(Run("a = LoadModelExt(\"defs\\\\tree.txt\")\n"
                  "b = LoadModelExt(\"DEFS\\\\TREE.txt\")\n"
                  "c = LoadModelExt(\"defs\\\\empty.txt\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"b", "2"}, {"c", "nil"}});
    ASSERT_EQ(location->Placed().objects.size(), 2u);
    auto* model = dynamic_cast<ExtendedModel*>(location->Placed().objects[1]);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->locationId.Value(), 2);
    EXPECT_EQ(model->definition->useCount, 2);
    EXPECT_NE(Run("LoadModelExt()"), 0);
}

// A developer object's name is its developer model's: renaming through the location's registry renames
// the model, and both name searches find it under the new name only.

#include <gtest/gtest.h>

#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevObject.h"
#include "location_objects/LocationEntries.h"

TEST(DevObjectName, ARenameReachesTheModelAndBothSearches) {
    Location location;
    auto* model = new DevModel;
    auto* point = new DevPoint;
    model->SetDevObject(point);
    model->SetName("gate");
    model->SetPosition({10, 0, 20});
    AddPlacedObject(&location, model);
    location.DevObjects().Add(point);

    ASSERT_EQ(location.DevObjects().FindByName("GATE"), point);
    EXPECT_EQ(location.DevObjects().PointPosition("gate").z, 20);
    location.DevObjects().Rename(point, "Bridge");
    EXPECT_EQ(model->name, "Bridge");
    EXPECT_EQ(location.DevObjects().FindByName("gate"), nullptr);
    EXPECT_EQ(location.DevObjects().FindByName("bridge"), point);
    EXPECT_EQ(location.Placed().FindByName("gate"), nullptr);
    EXPECT_EQ(location.Placed().FindByName("BRIDGE"), model);
    EXPECT_EQ(location.DevObjects().PointPosition("BRIDGE").x, 10);
}

#include <gtest/gtest.h>

#include "location/Location.h"
#include "objects/GameObject.h"

TEST(Location, ObjectsBelongToTheLocationUntilTheyAreDetached) {
    auto location = std::make_unique<Location>();
    SetCurrentLocation(location.get());
    EXPECT_EQ(goList, location->Objects());
    auto* kept = new GameObject();
    auto* taken = new GameObject();
    goList->Add(kept);
    goList->Add(taken);
    EXPECT_EQ(kept->location, location.get());
    location->SetCurrentObject(taken);
    EXPECT_EQ(taken->IsSelected(), 1);
    EXPECT_EQ(kept->IsSelected(), 0);

    goList->Remove(taken, false);  // handed back: out of the location
    EXPECT_EQ(taken->location, nullptr);
    EXPECT_EQ(location->CurrentObject(), nullptr) << "a detached object is no longer the editor's pick";
    delete taken;

    kept->removeRequested = 1;
    location->Update();
    EXPECT_EQ(goList->Get(GameObjectId(1)), nullptr);

    goList->Add(new GameObject());
    location.reset();  // frees its objects first, then forgets itself as the current location
    EXPECT_EQ(currentLocation, nullptr);
    EXPECT_EQ(goList, nullptr);
}

#include <gtest/gtest.h>

#include "foundation/InputFrame.h"
#include "location/CurrentLocation.h"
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
    location->Update(InputFrame::Devices());
    EXPECT_EQ(goList->Get(GameObjectId(1)), nullptr);

    goList->Add(new GameObject());
    location.reset();  // frees its objects first, then forgets itself as the current location
    EXPECT_EQ(CurrentLocation(), nullptr);
    EXPECT_EQ(goList, nullptr);
}

// The location played and the one standing in while it loads: one keeper, so the current location and its
// object list never point at a location that went or at the one left behind by a load.
TEST(Location, ALoadingLocationStandsInForThePlayedOneUntilItsScopeEndsOrALocationIsEntered) {
    auto played = std::make_unique<Location>();
    auto first = std::make_unique<Location>();
    auto second = std::make_unique<Location>();
    SetCurrentLocation(played.get());
    {
        CurrentWhileLoading loadingFirst(first.get());
        EXPECT_EQ(CurrentLocation(), first.get());
        EXPECT_EQ(goList, first->Objects());
        EXPECT_EQ(PlayedLocation(), played.get());
        {
            CurrentWhileLoading loadingSecond(second.get());
            EXPECT_EQ(CurrentLocation(), second.get());
        }
        EXPECT_EQ(CurrentLocation(), first.get()) << "the outer load stands in again";
    }
    EXPECT_EQ(CurrentLocation(), played.get());
    EXPECT_EQ(goList, played->Objects());

    {
        CurrentWhileLoading loadingFirst(first.get());
        // A location entered while another loads is played and current from then on.
        SetCurrentLocation(second.get());
        EXPECT_EQ(CurrentLocation(), second.get());
    }
    EXPECT_EQ(CurrentLocation(), second.get());
    EXPECT_EQ(PlayedLocation(), second.get());

    {
        CurrentWhileLoading loadingFirst(first.get());
        first.reset();  // a load that fails frees its location: the played one is current again
        EXPECT_EQ(CurrentLocation(), second.get());
    }
    second.reset();
    EXPECT_EQ(CurrentLocation(), nullptr);
    EXPECT_EQ(PlayedLocation(), nullptr);
    EXPECT_EQ(goList, nullptr);
    SetCurrentLocation(nullptr);
}

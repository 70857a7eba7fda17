// What comes along on a switch of location: the map's shown flag, and of what the editor holds the game
// objects and extended models; plain models stay.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "location_objects/LocationSwitch.h"
#include "objects/GameObject.h"

TEST(LocationSwitch, AHeldGameObjectOrExtendedModelComesAlongWithANewId) {
    Location before, after;
    // A few objects in the new location, so the new ids differ from the old.
    for (int i = 0; i < 3; ++i) AddPlacedObject(&after, new LocationObject);

    struct Case {
        const char* what;
        uint32_t classFlags;
        bool travels;
    };
    for (const Case& c : {Case{"plain model", 0, false}, Case{"extended model", kLocationClassExtended, true}}) {
        SCOPED_TRACE(c.what);
        auto* object = new LocationObject;
        object->classFlags = c.classFlags;
        const int oldId = AddPlacedObject(&before, object);
        before.SetCurrentObject(object);
        after.SetCurrentObject(nullptr);
        TakeCurrentObject(after, &before);
        if (c.travels) {
            EXPECT_EQ(after.CurrentObject(), object);
            EXPECT_EQ(before.CurrentObject(), nullptr);
            EXPECT_EQ(before.Placed().Find(PlacedObjectId{oldId}), nullptr);
            EXPECT_NE(object->locationId.Value(), oldId);
            EXPECT_EQ(after.Placed().Find(object->locationId), object);
            EXPECT_EQ(object->location, &after);
        } else {
            EXPECT_EQ(after.CurrentObject(), nullptr);
            EXPECT_EQ(before.CurrentObject(), object);
            EXPECT_EQ(before.Placed().Find(PlacedObjectId{oldId}), object);
        }
    }

    // A game object leaves the old list without being deleted and takes the new list's first free slot.
    after.Objects()->Add(new GameObject());
    auto* walker = new GameObject();
    before.Objects()->Add(walker);
    before.Objects()->Add(new GameObject());
    before.SetCurrentObject(walker);
    TakeCurrentObject(after, &before);
    EXPECT_EQ(after.CurrentObject(), walker);
    EXPECT_EQ(before.CurrentObject(), nullptr);
    EXPECT_EQ(after.Objects()->Get(GameObjectId(2)), walker);
    EXPECT_EQ(before.Objects()->Get(GameObjectId(1)), nullptr);

    // Nothing from itself, from none or when nothing is held.
    TakeCurrentObject(after, &after);
    TakeCurrentObject(after, nullptr);
    TakeCurrentObject(after, &before);
    EXPECT_EQ(after.CurrentObject(), walker);
}

// The map shown in one location is shown in the next, placed over it; a hidden one stays hidden. While the
// location editor is on, each location keeps its own.
TEST(LocationSwitch, TheMapsShownFlagCarriesToTheNextLocationUnlessTheEditorIsOn) {
    Location before, after;
    const uint8_t editorWas = locationEditorEnabled;
    for (bool editor : {false, true})
        for (bool shown : {true, false}) {
            SCOPED_TRACE(std::string(shown ? "shown" : "hidden") + (editor ? ", editor on" : ""));
            locationEditorEnabled = editor ? 1 : 0;
            before.Map().shown = shown;
            after.Map().shown = !shown;
            after.Map().needsPlacement = false;
            TakeCurrentObject(after, &before);
            EXPECT_EQ(after.Map().shown, editor ? !shown : shown);
            EXPECT_EQ(after.Map().needsPlacement, !editor);
        }
    locationEditorEnabled = editorWas;
}

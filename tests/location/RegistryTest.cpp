#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "location/BridgeDefinition.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "location/TileTables.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// What happened to the objects that report to it.
struct Tally {
    // Objects keep a bare pointer to their tally and write to it while they are destroyed, so a
    // test declares the tally before the location that will delete them.
    int deaths = 0, detaches = 0, cellClears = 0;
};

// A placed object whose view test, camera distance and dev object the test sets.
class TestObject : public PlacedObject {
public:
    // The text may be null; such an object ends up with an empty name and counts as unnamed in the
    // name order.
    explicit TestObject(const char* text = nullptr, float distance = 0, Tally* tally = nullptr)
        : distance(distance), tally(tally) {
        SetName(text);
    }
    ~TestObject() override {
        if (tally) ++tally->deaths;
    }
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    // The result is also stored in inView, because the registry's effect on that flag is checked
    // separately from the list it builds.
    bool UpdateVisibility() override {
        inView = visible;
        return visible;
    }
    // Copies the preset distance, so a change to distance reaches the sort only once the registry
    // asks for camera distances again.
    void UpdateCameraDistance(const Vector3& /*eye*/) override { cameraDistance = distance; }
    void ClearCellList() override {
        if (tally) ++tally->cellClears;
    }
    void Detach() override {
        if (tally) ++tally->detaches;
    }
    int SelectionState() const override { return selection; }
    // Logs name, pass and tint as one string, such as "a 0 FF0000FF", so that one comparison
    // checks order, pass and colour together.
    void Render(int pass, uint32_t tint) override {
        char text[64];
        std::snprintf(text, sizeof text, "%s %d %08X", name.c_str(), pass, tint);
        if (draws) draws->push_back(text);
    }
    void RenderOverlay() override {
        if (draws) draws->push_back(name + " overlay");
    }
    void DrawBounds() override {
        if (draws) draws->push_back(name + " bounds");
    }

    float distance;
    Tally* tally;
    int selection = 0;
    // Borrowed from the test; while it is null, drawing leaves no trace.
    std::vector<std::string>* draws = nullptr;
    bool visible = true;
};

class TestDevObject : public DevObjectView {
public:
    Vector3 GetPosition() const override { return Vector3(); }
    const char* GetName() const override { return nullptr; }
};

// Four dev objects: 0, 1 and 3 MOUSE_ACTIONs, 2 a point.
DevObjectView* Dev(int i) {
    // Static storage keeps the addresses the same for the whole run, so tests can compare the
    // pointers. The flags are written again on each call, which undoes any change made to them in
    // between.
    static TestDevObject objects[4];
    for (int k = 0; k < 4; ++k) objects[k].kindFlags = k == 2 ? kDevPoint : kDevMouseAction | kDevPoint;
    return &objects[i];
}

// The class flag and the dev object are set before the caller hands the model to Add, since they
// decide which lists it goes into.
TestObject* DevModel(DevObjectView* dev) {
    auto* model = new TestObject();
    model->classFlags |= kLocationClassDevModel;
    model->devObject = dev;
    return model;
}

// The location reads its editor state through a pointer, here aimed at the object's own member. A
// test can therefore switch between editor and game in mid-run by writing to editor.
class EditorLocation : public Location {
public:
    EditorLocation() { editorSwitch = &editor; }
    uint8_t editor = 1;
};

// Copies the names in list order, so that an order can be compared as plain text.
std::vector<std::string> Names(const std::vector<PlacedObject*>& list) {
    std::vector<std::string> names;
    for (const PlacedObject* object : list) names.push_back(object->name);
    return names;
}

}  // namespace

// Objects and dev models draw from one id sequence although they live in separate lists: the two
// dev models take 2 and 3, and the next plain object gets 4.
TEST(LocationRegistry, IdsCountFromOneAndSortObjectsIntoTheirLists) {
    Location location;
    auto* first = new TestObject("first");
    auto* pointer = DevModel(Dev(2));
    auto* action = DevModel(Dev(1));
    auto* second = new TestObject("second");
    EXPECT_EQ(location.Placed().Add(first).Value(), 1);
    EXPECT_EQ(location.Placed().Add(pointer).Value(), 2);
    EXPECT_EQ(location.Placed().Add(action).Value(), 3);
    EXPECT_EQ(location.Placed().Add(second).Value(), 4);
    // 0 is the answer for "nothing added", which is why real ids start at 1.
    EXPECT_EQ(location.Placed().Add(nullptr).Value(), 0);
    EXPECT_EQ(second->locationId.Value(), 4);
    EXPECT_EQ(second->location, &location);

    EXPECT_EQ(location.Placed().objects, (std::vector<PlacedObject*>{first, second}));
    EXPECT_EQ(location.Placed().devModels, (std::vector<PlacedObject*>{pointer, action}));
    // Dev(2) is a dev model too but lacks the mouse action flag, so of the two only Dev(1) is
    // listed here.
    EXPECT_EQ(location.Placed().mouseActionObjects, std::vector<DevObjectView*>{Dev(1)});
    EXPECT_EQ(location.Placed().objectsByName.size(), 4u);
    // Add merely appends to the name list; sorting waits for the first search by name.
    EXPECT_FALSE(location.Placed().objectsByNameSorted);

    for (int id = 1; id <= 4; ++id) EXPECT_EQ(location.Placed().Find(PlacedObjectId{id})->locationId.Value(), id);
    // The ids just outside the range given out, and a negative one, must give null and not index
    // past a list.
    EXPECT_EQ(location.Placed().Find(PlacedObjectId{0}), nullptr);
    EXPECT_EQ(location.Placed().Find(PlacedObjectId{5}), nullptr);
    EXPECT_EQ(location.Placed().Find(PlacedObjectId{-1}), nullptr);
}

TEST(LocationRegistry, RemovalHandsBackOrDeletesAndIdsAreNeverReused) {
    Tally tally;
    Location location;
    auto* kept = new TestObject("kept", 0, &tally);
    auto* moved = new TestObject("moved", 0, &tally);
    auto* action = DevModel(Dev(3));
    location.Placed().Add(kept);
    location.Placed().Add(moved);
    location.Placed().Add(action);
    // The render list is filled by hand and its flag cleared, so that both effects of a removal
    // can be seen without a camera or a rebuild.
    location.Placed().renderListDirty = 0;
    location.Placed().renderList = {kept, moved};

    // With false the caller gets the object back alive. Its location and id are reset, and it must
    // also leave the render list, which would otherwise keep a pointer the location no longer
    // owns.
    EXPECT_TRUE(location.Placed().RemoveById(PlacedObjectId{2}, false));
    EXPECT_EQ(tally.deaths, 0);
    EXPECT_EQ(moved->location, nullptr);
    EXPECT_EQ(moved->locationId.Value(), 0);
    EXPECT_TRUE(location.Placed().renderList.empty());
    EXPECT_TRUE(location.Placed().renderListDirty);
    EXPECT_EQ(location.Placed().objectsByName, (std::vector<PlacedObject*>{kept, action}));
    EXPECT_FALSE(location.Placed().RemoveById(PlacedObjectId{2}, false)) << "an id is not found twice";

    // Ids 1 to 3 have been given out, so the returning object becomes 4. Id 2 stays dead, and code
    // that still holds it finds nothing instead of a different object.
    EXPECT_EQ(location.Placed().Add(moved).Value(), 4) << "added again: a new id";
    EXPECT_EQ(location.Placed().Find(PlacedObjectId{2}), nullptr);
    EXPECT_EQ(location.Placed().Find(PlacedObjectId{4}), moved);

    EXPECT_TRUE(location.Placed().RemoveById(PlacedObjectId{3}, true));
    EXPECT_TRUE(location.Placed().devModels.empty());
    EXPECT_TRUE(location.Placed().mouseActionObjects.empty()) << "its mouse action leaves with the dev model";

    // The current object is a bare pointer held by the location, so deleting that object has to
    // clear it.
    location.SetCurrentObject(kept);
    EXPECT_TRUE(location.Placed().RemoveById(PlacedObjectId{1}, true));
    EXPECT_EQ(tally.deaths, 1);
    EXPECT_EQ(location.CurrentObject(), nullptr) << "the editor's pick does not outlive the object";
    // 0 means no object, 5 is the next id not yet given out, and 99 lies far beyond.
    for (int id : {0, 5, 99}) EXPECT_FALSE(location.Placed().RemoveById(PlacedObjectId{id}, true)) << id;
    EXPECT_EQ(location.Placed().objects, std::vector<PlacedObject*>{moved});
}

// An object held twice would be deleted twice. Release builds refuse the second Add with id 0 and
// debug builds throw; the checks after the branch hold for both.
TEST(LocationRegistry, ASecondAddOfAHeldObjectIsRefused) {
    Tally tally;
    Location here, there;
    auto* object = new TestObject("once", 0, &tally);
    ASSERT_EQ(here.Placed().Add(object).Value(), 1);
#ifdef NDEBUG
    EXPECT_EQ(here.Placed().Add(object).Value(), 0);
    EXPECT_EQ(there.Placed().Add(object).Value(), 0) << "held by another location";
#else
    EXPECT_THROW(here.Placed().Add(object), Exception);
    EXPECT_THROW(there.Placed().Add(object), Exception);
#endif
    EXPECT_EQ(here.Placed().objects.size(), 1u);
    EXPECT_EQ(here.Placed().objectsByName.size(), 1u);
    EXPECT_TRUE(there.Placed().objects.empty());
    // The refused calls must not have touched the object either: it keeps its first id and its
    // first location.
    EXPECT_EQ(object->locationId.Value(), 1);
    EXPECT_EQ(object->location, &here);
    here.Free();
    EXPECT_EQ(tally.deaths, 1) << "deleted once";

    // Handed back, the object may be added anywhere again.
    auto* wanderer = new TestObject("wanderer");
    // Removal resets the object's location, which makes it acceptable elsewhere. It gets id 1
    // there, so the refused Add used up no id of that location.
    here.Placed().Add(wanderer);
    here.Placed().RemoveById(wanderer->locationId, false);
    EXPECT_EQ(there.Placed().Add(wanderer).Value(), 1);
}

// Covers the order used by the name search: letters compare without case, equal names stay in
// order of arrival, and unnamed objects come after all named ones.
TEST(LocationRegistry, NamesSortWithoutCaseAndUnnamedObjectsLast) {
    Location location;
    // The vector's type is spelled out because the list mixes string literals with a null pointer.
    // The empty text and the null one both give unnamed objects.
    for (const char* text : std::vector<const char*>{"", "Zed", "ABD", nullptr, "abc", "abc2", "aBc"})
        location.Placed().Add(new TestObject(text));
    // This search triggers the sort. "abc2" comes before "ABD" because c precedes d, whatever the
    // case or length.
    auto* found = location.Placed().FindByName("ABC2");
    EXPECT_TRUE(location.Placed().objectsByNameSorted);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "abc2");
    std::vector<std::string> sorted = Names(location.Placed().objectsByName);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.begin() + 5),
              (std::vector<std::string>{"abc", "aBc", "abc2", "ABD", "Zed"}))
        << "equal names keep the order they were added in";
    EXPECT_EQ(sorted[5], "");
    EXPECT_EQ(sorted[6], "");
    EXPECT_EQ(location.Placed().FindByName("zed")->name, "Zed");
    // A mere prefix is no match, although "abc" begins with it.
    EXPECT_EQ(location.Placed().FindByName("ab"), nullptr);
    // The empty name equals an unnamed object's, as the order has it; with none unnamed it finds nothing.
    const PlacedObject* unnamed = location.Placed().FindByName("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name, "");
    Location named;
    named.Placed().Add(new TestObject("abc"));
    EXPECT_EQ(named.Placed().FindByName(""), nullptr);
    EXPECT_EQ(location.Placed().FindByName(nullptr), nullptr);

    // A new name can put the object out of place, so Rename drops the sorted flag and the next
    // search sorts again. Searching without that could miss the object.
    location.Placed().Rename(found, "Aardvark");
    EXPECT_FALSE(location.Placed().objectsByNameSorted);
    EXPECT_EQ(location.Placed().FindByName("aardvark"), found);
    EXPECT_EQ(location.Placed().objectsByName.front(), found);
    location.Placed().Rename(nullptr, "x");
    EXPECT_FALSE(location.Placed().objectsByNameSorted) << "flagged unsorted even without an object";
}

TEST(LocationRegistry, TheRenderListSortsFarthestFirstBelowOneUnitToo) {
    // Distances less than a unit apart used to compare equal (an inconsistent order, undefined in a sort);
    // equal distances keep their order and a NaN distance counts as the farthest.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> distances;
        std::vector<int> order;  // indexes of distances, farthest first
    };
    // In the third row 5.4 comes first, the two distances of 5 keep their order as indexes 0 and
    // 1, and 4.5 is last. In the fourth the NaN at index 1 goes ahead of 2.
    const Case cases[] = {
        {{0.3f, 0.7f, 0.5f, 0.1f}, {1, 2, 0, 3}},
        {{1.25f, 1.75f, 1.5f, 1.0f}, {1, 2, 0, 3}},
        {{5, 5, 4.5f, 5.4f}, {3, 0, 1, 2}},
        {{0.5f, nan, 2, 0.25f}, {1, 2, 0, 3}},
        {{-1, 0, -0.5f}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        // These objects belong to the test and not to a location; the lists to be sorted hold
        // borrowed pointers.
        std::vector<std::unique_ptr<TestObject>> objects;
        std::vector<PlacedObject*> list, expected;
        for (float d : c.distances) {
            objects.push_back(std::make_unique<TestObject>());
            objects.back()->cameraDistance = d;
            list.push_back(objects.back().get());
        }
        for (int i : c.order) expected.push_back(list[static_cast<size_t>(i)]);
        PlacedObjects::SortByCameraDistance(list);
        EXPECT_EQ(list, expected) << c.distances.size() << " distances from " << c.distances[0];
    }

    // Many close distances with repeats: a strict order, the equal ones as they came.
    std::vector<std::unique_ptr<TestObject>> objects;
    std::vector<PlacedObject*> list;
    for (int i = 0; i < 2000; ++i) {
        objects.push_back(std::make_unique<TestObject>());
        // 7919 and 300 share no factor, so the distances run through all 300 values from 0 to 2.99
        // in a scattered order. Over 2000 objects each value turns up six or seven times, which
        // gives plenty of ties.
        objects.back()->cameraDistance = static_cast<float>((i * 7919) % 300) * 0.01f;
        // The id is used here as the arrival number: among equal distances it must still rise
        // after the sort.
        objects.back()->locationId = PlacedObjectId{i};
        list.push_back(objects.back().get());
    }
    PlacedObjects::SortByCameraDistance(list);
    for (size_t i = 1; i < list.size(); ++i) {
        ASSERT_GE(list[i - 1]->cameraDistance, list[i]->cameraDistance) << i;
        if (list[i - 1]->cameraDistance == list[i]->cameraDistance) {
            ASSERT_LT(list[i - 1]->locationId, list[i]->locationId) << i;
        }
    }
}

// The hidden object and the one out of view have the largest distances, so either would head the
// list if it slipped through.
TEST(LocationRegistry, TheEditorDrawsEveryShownObjectAndDevModelFarthestFirst) {
    EditorLocation location;
    auto* near = new TestObject("near", 0.4f);
    auto* far = new TestObject("far", 0.9f);
    auto* hidden = new TestObject("hidden", 5);
    hidden->hidden = true;
    auto* outOfView = new TestObject("outOfView", 6);
    outOfView->visible = false;
    auto* dev = DevModel(Dev(3));
    dev->distance = 0.6f;
    for (PlacedObject* object : std::vector<PlacedObject*>{near, far, hidden, outOfView, dev})
        location.Placed().Add(object);

    location.Placed().RebuildRenderList();
    EXPECT_EQ(location.Placed().renderList, (std::vector<PlacedObject*>{far, dev, near}));
    EXPECT_TRUE(location.Placed().visibleMouseActions.empty()) << "in the editor dev models are drawn instead";
    EXPECT_FALSE(location.Placed().renderListDirty);

    // Changing a distance does not flag the list by itself. The first rebuild returns with the old
    // order, and only after the flag is set do the new distances of 0.6, 0.4 and 0.1 count.
    far->distance = 0.1f;
    location.Placed().RebuildRenderList();
    EXPECT_EQ(location.Placed().renderList.front(), far) << "not rebuilt until flagged";
    location.Placed().renderListDirty = 1;
    location.Placed().RebuildRenderList();
    EXPECT_EQ(location.Placed().renderList, (std::vector<PlacedObject*>{dev, near, far}));
}

// Drawing follows the given list, forwards or backwards, and does not sort. The editor adds tints,
// leaves out objects by selection state and can draw bounds.
TEST(LocationRegistry, ObjectListsDrawInTheirOrderTintedBySelectionInTheEditor) {
    EditorLocation location;
    std::vector<std::string> draws;
    std::vector<PlacedObject*> list;
    // Selection states: a picked, b in its group, c another state, d none, e the current object.
    const int states[] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) {
        auto* object = new TestObject(std::string(1, static_cast<char>('a' + i)).c_str());
        object->selection = states[i];
        object->draws = &draws;
        location.Placed().Add(object);
        list.push_back(object);
    }
    // The object e has selection state 0 like d, so its different tint can only come from being
    // the current object.
    location.SetCurrentObject(list[4]);

    struct Case {
        bool editor;
        uint8_t mapImage, groupImage, placeable, bounds;
        int pass;
        bool backwards;
        std::vector<std::string> draws;
    };
    // Outside the editor selection and bounds are ignored. In the editor c, in state 3, is not
    // drawn, unless a map image with a held placeable is being made, which draws all five
    // untinted. A group image keeps just a and b. Bounds appear in pass 0 and not in pass 1, and c
    // gets its bounds even though it is not drawn itself.
    const Case cases[] = {
        {false, 0, 0, 0, 0, 1, false, {"a 1 00000000", "b 1 00000000", "c 1 00000000", "d 1 00000000", "e 1 00000000"}},
        {false, 0, 0, 0, 1, 0, true, {"e 0 00000000", "d 0 00000000", "c 0 00000000", "b 0 00000000", "a 0 00000000"}},
        {true, 0, 0, 0, 0, 0, false, {"a 0 FF0000FF", "b 0 FF0099BB", "d 0 00000000", "e 0 FFFF0000"}},
        {true, 1, 0, 1, 0, 2, true, {"e 2 00000000", "d 2 00000000", "c 2 00000000", "b 2 00000000", "a 2 00000000"}},
        {true, 0, 1, 0, 0, 0, false, {"a 0 FF0000FF", "b 0 FF0099BB"}},
        {true,
         0,
         0,
         0,
         1,
         0,
         false,
         {"a 0 FF0000FF", "a bounds", "b 0 FF0099BB", "b bounds", "c bounds", "d 0 00000000", "d bounds",
          "e 0 FFFF0000", "e bounds"}},
        {true, 0, 0, 0, 1, 1, false, {"a 1 FF0000FF", "b 1 FF0099BB", "d 1 00000000", "e 1 FFFF0000"}},
    };
    for (const Case& c : cases) {
        location.editor = c.editor;
        location.Placed().mapImageMode = c.mapImage;
        location.Placed().groupImageMode = c.groupImage;
        location.Placed().heldPlaceable = c.placeable;
        showBounds = c.bounds;
        draws.clear();
        location.DrawObjectList(list, c.pass, c.backwards);
        EXPECT_EQ(draws, c.draws) << "editor " << c.editor << " pass " << c.pass << " backwards " << c.backwards;
    }
    // showBounds is a global, so it is put back before it can affect later tests.
    showBounds = 0;
    draws.clear();
    // Overlays ignore the selection state: c gets one too, although the editor is still on from
    // the last case.
    location.Placed().DrawOverlays(list);
    EXPECT_EQ(draws, (std::vector<std::string>{"a overlay", "b overlay", "c overlay", "d overlay", "e overlay"}));
}

namespace {

// The object buckets in view of a camera straight above the origin decide what is drawn outside the editor.
class RenderListViewTest : public devtest::SceneDeviceTest {
protected:
    // Adds the object and files it in the bucket under the point.
    static void Place(EditorLocation& location, TestObject* object, float x, float z) {
        // Add comes first because it gives out the id that is then copied into number.
        location.Placed().Add(object);
        object->number = object->locationId.Value();
        // A bucket covers three by three squares, here 30 units a side. From a lower bound of
        // -160, x = 1 gives 161 / 30, column 5, and x = -12 gives 148 / 30, column 4. The cast
        // cuts toward zero, so the point must lie inside the grid.
        int c = static_cast<int>((x - location.Grid().BoundsMin().x) / (3 * location.Grid().RectSizeX()));
        int r = static_cast<int>((z - location.Grid().BoundsMin().z) / (3 * location.Grid().RectSizeZ()));
        // Buckets are stored row by row. The bucket only lists the object; the location it was
        // added to owns it.
        location.Grid().ObjectBuckets()[static_cast<size_t>(r * location.Grid().NumObjectBucketsX() + c)]->Add(object);
    }
};

// Being in view has two stages: the bucket must be in view, then the object's own test must pass.
// Dev models are added without a bucket and go through their own list.
TEST_F(RenderListViewTest, OutsideTheEditorOnlyObjectsOfBucketsInViewAreDrawn) {
    EditorLocation location;
    location.editor = false;
    location.CreateGrid(32, 32, 10, 10, 1);
    auto* centre = new TestObject("centre", 0.25f);
    auto* beside = new TestObject("beside", 0.75f);
    // Its own view test would pass, and at distance 9 it would sort first, so its absence from the
    // list is due to its bucket alone.
    auto* corner = new TestObject("corner", 9);
    auto* hidden = new TestObject("hidden", 9);
    hidden->hidden = true;
    auto* shown = DevModel(Dev(0));
    auto* unseen = DevModel(Dev(1));
    unseen->visible = false;
    auto* pointer = DevModel(Dev(2));
    Place(location, centre, 1, 1);
    Place(location, beside, -12, 8);
    Place(location, corner, -155, -155);
    Place(location, hidden, 2, 2);
    location.Placed().Add(shown);
    location.Placed().Add(unseen);
    location.Placed().Add(pointer);
    // Set by hand, so that the false expected below proves the rebuild cleared it and did not just
    // leave the default.
    corner->inView = true;

    location.Placed().RebuildRenderList();
    EXPECT_EQ(location.Placed().renderList, (std::vector<PlacedObject*>{beside, centre}));
    EXPECT_FALSE(corner->inView) << "objects of buckets out of view are not in view";
    // Dev(1) is missing because its model is out of view, Dev(2) because it has no mouse action.
    EXPECT_EQ(location.Placed().visibleMouseActions, std::vector<DevObjectView*>{Dev(0)});

    location.editor = true;
    location.Placed().renderListDirty = 1;
    location.Placed().RebuildRenderList();
    // The editor ignores buckets, so the corner object appears, farthest first. The two dev models
    // both have distance 0 and keep the order they were added in; the hidden and the unseen one
    // stay out.
    EXPECT_EQ(location.Placed().renderList, (std::vector<PlacedObject*>{corner, beside, centre, shown, pointer}));
}

}  // namespace

// Each table gets at least one entry first, so that finding it empty afterwards means something.
TEST(LocationRegistry, FreeReleasesEveryObjectAndRestartsIds) {
    Tally tally;
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    auto* object = new TestObject("a", 0, &tally);
    auto* model = DevModel(Dev(0));
    location.Placed().Add(object);
    location.Placed().Add(model);
    location.Tiles().AddGroundType(3, "sand", 1);
    location.Tiles().AddModelTile("tile", 0, 0, 1, 1, 0, 0, 0, 0, nullptr);
    location.Tiles().AddTextureRecord("data\\bitmap\\terrain\\grass", 1, 1, 1, 1, 1);
    location.Bridges().bridgeDefs.push_back(std::make_unique<BridgeDef>());
    location.SetCurrentObject(object);
    location.Free();

    // The object is taken out of its cells, detached and deleted, each exactly once. The dev model
    // has no tally and adds nothing to these counts.
    EXPECT_EQ(tally.cellClears, 1);
    EXPECT_EQ(tally.detaches, 1);
    EXPECT_EQ(tally.deaths, 1);
    EXPECT_TRUE(location.Placed().objects.empty());
    EXPECT_TRUE(location.Placed().devModels.empty());
    EXPECT_TRUE(location.Placed().objectsByName.empty());
    EXPECT_TRUE(location.Placed().mouseActionObjects.empty());
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_TRUE(location.Tiles().groundTypes.entries.empty());
    EXPECT_TRUE(location.Tiles().modelTiles.tiles.empty());
    EXPECT_EQ(location.Tiles().textureRecords.Count(), 0);
    // No group was added by name: the texture record brought its group along, and that must go as
    // well.
    EXPECT_TRUE(location.Tiles().textureGroups.groups.empty());
    EXPECT_TRUE(location.Bridges().bridgeDefs.empty());
    // Unlike a removal, Free starts the numbering over, so ids from before it must not be kept.
    EXPECT_EQ(location.Placed().Add(new TestObject("b")).Value(), 1) << "ids start again";
}

namespace {

// Draws from a fixed random table while it lives.
class FixedRandom {
public:
    // Fills the global random table, which the destructor empties again. Tests therefore keep it
    // in a narrow block around the draws it is meant to steer.
    explicit FixedRandom(std::vector<float> values) { randomTable.SetValues(std::move(values)); }
    ~FixedRandom() { randomTable.Free(); }
};

}  // namespace

// Tile matching works on heights relative to the lowest corner and tries the four quarter turns in
// order.
TEST(TileTables, ModelTilesMatchTheSquareAtTheFirstRotationThatFits) {
    // The square (5, 5, 6, 6) is (0, 0, 1, 1) above its lowest corner; turned by r quarter turns the values
    // read (0, 0, 1, 1), (1, 0, 0, 1), (1, 1, 0, 0) and (0, 1, 1, 0).
    struct Case {
        int tile[4];
        int square[4];
        int rotation;  // -1: no tile
    };
    // (7, 8, 9, 7) becomes (0, 1, 2, 0), which reads (2, 0, 0, 1) after two turns. The rows with
    // INT_MIN and with 255 guard the arithmetic: a height difference must neither overflow into a
    // match nor be cut to a byte, where 255 would equal -1.
    const Case cases[] = {
        {{0, 1, 1, 0}, {5, 5, 6, 6}, 3},     {{0, 0, 1, 1}, {5, 5, 6, 6}, 0},
        {{1, 0, 0, 1}, {5, 5, 6, 6}, 1},     {{1, 1, 0, 0}, {5, 5, 6, 6}, 2},
        {{1, 1, 0, 0}, {-3, -3, -4, -4}, 0}, {{2, 0, 0, 1}, {7, 8, 9, 7}, 2},
        {{0, 1, 1, 0}, {5, 5, 7, 7}, -1},    {{0, 0, 0, 0}, {INT_MIN, INT_MAX, 0, 0}, -1},
        {{0, 127, 0, 0}, {0, 0, 0, 127}, 2}, {{0, -1, 0, 0}, {0, 255, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        // A new location for each case leaves one candidate tile, so no random draw takes part.
        Location location;
        location.Tiles().AddModelTile("mesh", 2, c.tile[0], c.tile[1], c.tile[2], c.tile[3], 4, 1, 0, "map");
        int rotation = -1;
        const ModelTile* tile =
            location.Tiles().FindModelTile(2, c.square[0], c.square[1], c.square[2], c.square[3], 0, &rotation);
        EXPECT_EQ(tile != nullptr, c.rotation >= 0) << c.square[0] << " " << c.square[1] << " " << c.square[3];
        if (tile) {
            EXPECT_EQ(rotation, c.rotation) << c.tile[0] << c.tile[1] << c.tile[2] << c.tile[3];
        }
    }
}

TEST(TileTables, ModelTilesOfOtherSetsOrKindsStayOutAndEqualTilesAreDrawn) {
    Location location;
    location.Tiles().AddModelTile("otherSet", 1, 0, 0, 1, 1, 0, 0, 0, nullptr);
    location.Tiles().AddModelTile("byKind", 0, 0, 0, 1, 1, 0, 0, 1, nullptr);
    // Matches the square below after one quarter turn. It must lose to the tiles that fit
    // unturned, even though it was added before them.
    location.Tiles().AddModelTile("turned", 0, 1, 0, 0, 1, 0, 0, 0, nullptr);
    location.Tiles().AddModelTile("first", 0, 0, 0, 1, 1, 3, 2, 0, "icons\\hill");
    location.Tiles().AddModelTile("second", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    int rotation = -1;
    {
        // "first" and "second" fit equally well, so the draw decides: a value near 1 takes the
        // last candidate, 0 the first.
        FixedRandom random({0.99f});
        EXPECT_EQ(location.Tiles().FindModelTile(0, 2, 2, 3, 3, 0, &rotation)->meshName, "second");
        EXPECT_EQ(rotation, 0) << "rotation 0 fits before the turned tile's 1";
    }
    {
        FixedRandom random({0.0f});
        const ModelTile* tile = location.Tiles().FindModelTile(0, 2, 2, 3, 3, 0, &rotation);
        EXPECT_EQ(tile->meshName, "first");
        EXPECT_EQ(tile->groundKey, 3);
        EXPECT_EQ(tile->drawMode, 2);
        EXPECT_EQ(tile->mapTexture, "icons\\hill");
    }
    // The set and the kind are both filters: each of these two searches finds the one tile the
    // earlier searches passed over.
    EXPECT_EQ(location.Tiles().FindModelTile(1, 2, 2, 3, 3, 0, &rotation)->meshName, "otherSet");
    EXPECT_EQ(location.Tiles().FindModelTile(0, 2, 2, 3, 3, 1, &rotation)->meshName, "byKind");
    EXPECT_EQ(location.Tiles().FindModelTile(3, 2, 2, 3, 3, 0, &rotation), nullptr);
}

TEST(TileTables, TexturePicksFollowTheWeightsAndStepThroughAlternatives) {
    // The texture cache is shared by the whole program, so the test compares with the count it
    // found instead of expecting zero.
    const size_t entriesBefore = static_cast<size_t>(textureCache.entries.count);
    Location location;
    // The four numbers are the corner codes, the last one is the weight. The first three records
    // are alternatives for the same corners, with weights 3, 1 and 0.
    location.Tiles().AddTextureRecord("t\\heavy", 1, 1, 12, 12, 3);
    location.Tiles().AddTextureRecord("t\\light", 1, 1, 12, 12, 1);
    location.Tiles().AddTextureRecord("t\\third", 1, 1, 12, 12, 0);
    location.Tiles().AddTextureRecord("t\\zeroA", 25, 25, 25, 25, 0);
    location.Tiles().AddTextureRecord("t\\zeroB", 25, 25, 25, 25, 0);
    location.Tiles().AddTextureRecord("t\\other", 0, 0, 0, 0, 5);
    const TextureEntry* heavy = location.Tiles().textureRecords[0].texture;
    const TextureEntry* light = location.Tiles().textureRecords[1].texture;
    const TextureEntry* third = location.Tiles().textureRecords[2].texture;

    // Drawn values run from 1 to the total weight (4): 1..3 the first, 4 the second.
    struct Draw {
        float fraction;
        const TextureEntry* expected;
    };
    // The third record has weight 0 and owns none of the drawn values, so no fraction reaches it.
    // The stepping below does.
    for (const Draw& d : {Draw{0.0f, heavy}, Draw{0.6f, heavy}, Draw{0.99f, light}}) {
        FixedRandom random({d.fraction});
        EXPECT_EQ(location.Tiles().ChooseRectTexture(1, 1, 12, 12, nullptr, nullptr, nullptr, false)->texture,
                  d.expected)
            << d.fraction;
    }
    {
        FixedRandom random({0.5f});
        EXPECT_EQ(location.Tiles().ChooseRectTexture(25, 25, 25, 25, nullptr, nullptr, nullptr, false)->texture,
                  location.Tiles().textureRecords[3].texture)
            << "all weights 0: the first";
    }

    // Stepping from the current texture, round the candidates both ways.
    struct Step {
        const TextureEntry* current;
        bool backwards;
        const TextureEntry* expected;
    };
    // With a current texture given, weights and the random table play no part: the candidates form
    // a ring in the order they were added, and both ends wrap.
    for (const Step& s : {Step{heavy, false, light}, Step{light, false, third}, Step{third, false, heavy},
                          Step{heavy, true, third}, Step{third, true, light}}) {
        EXPECT_EQ(location.Tiles().ChooseRectTexture(1, 1, 12, 12, nullptr, nullptr, s.current, s.backwards)->texture,
                  s.expected);
    }

    // The codes turned: (12, 1, 1, 12) reads (1, 1, 12, 12) after three quarter turns.
    float uv[8] = {}, expectedUv[8] = {};
    int rotation = -1;
    // Each turn moves the last code to the front: (12, 12, 1, 1), (1, 12, 12, 1), then (1, 1, 12,
    // 12), which matches.
    ASSERT_NE(location.Tiles().ChooseRectTexture(12, 1, 1, 12, uv, &rotation, heavy, false), nullptr);
    EXPECT_EQ(rotation, 3);
    TerrainRect::SetLayerRotation(expectedUv, 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(uv[i], expectedUv[i]) << i;
    // Alternating codes stay alternating however they are turned, so two equal neighbours never
    // come up and nothing matches.
    EXPECT_EQ(location.Tiles().ChooseRectTexture(1, 12, 1, 12, uv, &rotation, nullptr, false), nullptr);

    // The codes' texture groups: (c - 1) / 10 for c > 0.
    std::vector<int> groups;
    for (const TextureGroup& group : location.Tiles().textureGroups.groups) groups.push_back(group.group);
    // Code 1 gives group 0, code 12 gives 1 and code 25 gives 2. Code 0 makes no group, and
    // repeated codes make no second one.
    EXPECT_EQ(groups, (std::vector<int>{0, 1, 2}));

    location.Free();
    EXPECT_EQ(static_cast<size_t>(textureCache.entries.count), entriesBefore) << "every texture given back";
}

// The smallest key among the corners picks the base layer; a larger key is laid over it by a
// record with code 0 at the corners it leaves open.
TEST(TileTables, SquaresTakeTheirBaseLayerFromTheirCornersKeys) {
    Location location;
    location.CreateGrid(2, 1, 10, 10, 1);  // every vertex starts with key 1
    for (const char* name : {"t\\a", "t\\b", "t\\c"}) location.Tiles().AddTextureRecord(name, 1, 1, 1, 1, 1);
    location.Tiles().AddTextureRecord("t\\edge", 0, 0, 3, 3, 1);
    const TextureEntry* a = location.Tiles().textureRecords[0].texture;
    const TextureEntry* b = location.Tiles().textureRecords[1].texture;
    const TextureEntry* c = location.Tiles().textureRecords[2].texture;
    const TextureEntry* edge = location.Tiles().textureRecords[3].texture;
    TerrainRect& square = *location.Grid().RectAt(0, 0);
    {
        // The three equal weights make the draw easy to steer: 0 gives the first record and 0.99
        // the last.
        FixedRandom random({0.0f});
        location.TextureRect(0, 0, false);
        EXPECT_EQ(square.Layers()[0], a);
    }
    {
        // Kept while its record fits the corners, though the draw would give another; force draws again.
        FixedRandom random({0.99f});
        location.TextureRect(0, 0, false);
        EXPECT_EQ(square.Layers()[0], a);
        location.TextureRect(0, 0, true);
        EXPECT_EQ(square.Layers()[0], c);
    }
    // Steps go round the alternatives, both ways.
    struct Step {
        int step;
        const TextureEntry* expected;
    };
    // Each step starts from the layer the last one left. The forced draw left c, so one step
    // forward wraps to a, and the final step back wraps from a to c.
    for (const Step& s : {Step{1, a}, Step{1, b}, Step{-1, a}, Step{-1, c}}) {
        location.TextureRect(0, s.step, false);
        EXPECT_EQ(square.Layers()[0], s.expected) << s.step;
    }
    // Key 3 at corners 1 and 2: the base stays, the edge record lies over it, turned a quarter.
    location.Grid().VertexAt(1, 0)->groundKey = location.Grid().VertexAt(1, 1)->groundKey = 3;
    location.TextureRect(0, 0, false);
    EXPECT_EQ(square.Layers()[0], c);
    EXPECT_EQ(square.Layers()[1], edge);
    EXPECT_EQ(square.Layers()[2], nullptr);
    float turned[8];
    TerrainRect::SetLayerRotation(turned, 1);
    EXPECT_TRUE(std::equal(std::begin(turned), std::end(turned), square.LayerUvs(1)));
    // No record for the smallest key: no base layer; squares outside the grid change nothing.
    location.Grid().VertexAt(0, 0)->groundKey = location.Grid().VertexAt(0, 1)->groundKey = 9;
    location.TextureRect(0, 1, false);
    EXPECT_EQ(square.Layers()[0], nullptr);
    // The grid has two squares, 0 and 1, so these are the nearest indexes on either side. Square 1
    // has not been textured yet and shows whether either call hit it by mistake.
    location.TextureRect(-1, 0, true);
    location.TextureRect(2, 0, true);
    EXPECT_EQ(location.Grid().RectAt(1, 0)->Layers()[0], nullptr);
    location.Free();
}

TEST(TileTables, TheTextureTableHoldsAtMost2000Records) {
    Location location;
    for (int i = 0; i < TextureRecordTable::kMaxRecords + 5; ++i)
        location.Tiles().AddTextureRecord("t\\many", 1, 1, 1, 1, 1);
    EXPECT_EQ(location.Tiles().textureRecords.Count(), 2000);
    // Get takes a reference of its own: 2000 from the records plus this one. Had the five refused
    // records taken theirs too, the count would be 2006.
    EXPECT_EQ(textureCache.Get(0, "t\\many")->refCount, 2001) << "the records beyond the table took nothing";
    textureCache.Release(textureCache.Get(0, "t\\many"));
    textureCache.Release(textureCache.Get(0, "t\\many"));
    location.Free();
}

TEST(TileTables, TextureGroupsKeepOrRenameExistingRecords) {
    TextureGroupList list;
    list.Add("grass", 2, false);
    // A null name changes the flag and leaves the existing name alone.
    list.Add(nullptr, 2, true);
    list.Add("ignored", -1, false);
    EXPECT_EQ(list.Find(2)->name, "grass");
    EXPECT_TRUE(list.Find(2)->keepExisting);
    // A name for a known group replaces the old one in place, so the list still holds one record.
    list.Add("meadow", 2, false);
    EXPECT_EQ(list.Find(2)->name, "meadow");
    EXPECT_EQ(list.groups.size(), 1u);
    EXPECT_EQ(list.Find(-1), nullptr);
}

// The keys are added out of order, so the order 1, 4, 7 shows that each entry is put in its place
// on insertion.
TEST(TileTables, GroundTypesStaySortedByKey) {
    Location location;
    location.Tiles().AddGroundType(7, "rock", 2);
    location.Tiles().AddGroundType(1, "sand", 1);
    location.Tiles().AddGroundType(4, nullptr, 9);
    std::vector<int> keys;
    for (const auto& entry : location.Tiles().groundTypes.entries) keys.push_back(entry->key);
    EXPECT_EQ(keys, (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(location.Tiles().FindGroundType(7)->name, "rock");
    EXPECT_EQ(location.Tiles().FindGroundType(4)->groundType, 9);
    EXPECT_EQ(location.Tiles().FindGroundType(5), nullptr);

    // Where FindGroundType gives null, this makes an empty entry and keeps it. The second call
    // must return the same one, and an existing key such as 1 keeps its name and type.
    GroundTypeEntry* made = location.Tiles().GroundTypeFor(5);
    EXPECT_EQ(made->key, 5);
    EXPECT_EQ(made->name, "");
    EXPECT_EQ(made->groundType, 0);
    EXPECT_EQ(location.Tiles().GroundTypeFor(5), made);
    EXPECT_EQ(location.Tiles().GroundTypeFor(1)->name, "sand");
    EXPECT_EQ(location.Tiles().groundTypes.entries.size(), 4u);
}

// A definition is loaded on first request and shared from then on. Getting one does not count as
// using it: the user raises refCount, and ReleaseBridgeDef lowers it.
TEST(TileTables, BridgeDefinitionsAreSharedAndDestroyedWithTheirLastUser) {
    ScratchDirectory scratch;
    for (const char* file : {"data/bridges/stone.txt", "data/bridges/arch.txt", "data/bridges/zig.txt"})
        ScratchDirectory::Write(file, "(name \"bridge\")\n(size 1 1 1)\n");
    Location location;
    BridgeDef* def = location.Bridges().GetBridgeDef("data\\bridges\\Stone.txt");
    ASSERT_NE(def, nullptr);
    ++def->refCount;
    EXPECT_EQ(location.Bridges().GetBridgeDef("DATA\\BRIDGES\\stone.TXT"), def) << "one definition whatever the case";
    ++def->refCount;
    location.Bridges().GetBridgeDef("data\\bridges\\zig.txt")->refCount = 1;
    location.Bridges().GetBridgeDef("data\\bridges\\arch.txt")->refCount = 1;
    std::vector<std::string> paths;
    for (const auto& d : location.Bridges().bridgeDefs) paths.push_back(d->path);
    // The list is sorted without case; a plain byte comparison would put the capital S first. The
    // path keeps the spelling of the first request.
    EXPECT_EQ(paths, (std::vector<std::string>{"data\\bridges\\arch.txt", "data\\bridges\\Stone.txt",
                                               "data\\bridges\\zig.txt"}));

    // Two users were counted, so this release leaves one and the pointer stays valid. The next
    // one, spelled differently again, brings the count to 0 and destroys the definition.
    location.Bridges().ReleaseBridgeDef("data\\bridges\\stone.txt");
    ASSERT_EQ(location.Bridges().bridgeDefs.size(), 3u) << "used twice, released once: still cached";
    EXPECT_EQ(location.Bridges().bridgeDefs[1].get(), def);
    EXPECT_EQ(def->refCount, 1);
    location.Bridges().ReleaseBridgeDef("data\\bridges\\STONE.txt");
    EXPECT_EQ(location.Bridges().bridgeDefs.size(), 2u);
    // Releasing an unknown or null path is ignored and must not lower the count of arch or zig,
    // which still have one user each.
    location.Bridges().ReleaseBridgeDef("data\\bridges\\unknown.txt");
    location.Bridges().ReleaseBridgeDef(nullptr);
    EXPECT_EQ(location.Bridges().bridgeDefs.size(), 2u);
    EXPECT_EQ(location.Bridges().GetBridgeDef(nullptr), nullptr);
}

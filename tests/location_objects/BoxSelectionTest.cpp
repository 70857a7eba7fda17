// The editor's box selection on a generated location: what a drag selects (x and z only, dev models with
// fresh bounds), the family rule, the selection state it gives, grouping, and the box drawn on the device.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "graphics/Camera.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/DevArea.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "support/DrawFixture.h"
#include "support/SyntheticInput.h"

namespace {

class BoxSelectionTest : public PlacedObjectTest {
protected:
    std::vector<LocationObject*> Drag(Vector3 from, Vector3 to) {
        BoxSelection& box = EditorBoxSelection(location);
        box.Begin(from);
        box.Update(to);
        return box.selected;
    }
};

TEST_F(BoxSelectionTest, WhatADragSelects) {
    LocationModel* post = Model({0, 0, 0});        // x and z -1..1
    LocationModel* tower = Model({20, 5000, 20});  // far above the box's heights
    LocationModel* far = Model({-40, 0, -40});
    struct Case {
        const char* what;
        Vector3 from, to;
        std::vector<LocationObject*> selected;
        bool dragged;
    } cases[] = {
        {"within 3 units", {-1, 0, -1}, {1, 0, 1}, {}, false},
        {"just over 3 units", {-2, 0, -2}, {0.2f, 0, 0.2f}, {post}, true},
        {"edges touching", {1, 0, 1}, {10, 0, 10}, {post}, true},
        {"a tall object by x and z only", {15, 0, 15}, {25, 0, 25}, {tower}, true},
        {"corners in any order", {25, 0, -45}, {-45, 0, 25}, {post, tower, far}, true},
        {"nothing there", {30, 0, -30}, {40, 0, -40}, {}, true},
        {"a box high above", {-2, 1000, -2}, {2, 1000, 2}, {post}, true},
    };
    ASSERT_NEAR(tower->boundsMin.y, 5000, 1e-3f);
    ASSERT_NEAR(post->boundsMin.z, -1, 1e-3f);
    for (const Case& k : cases) {
        std::vector<LocationObject*> got = Drag(k.from, k.to);
        std::vector<LocationObject*> want = k.selected;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << k.what;
        EXPECT_EQ(EditorBoxSelection(location).dragged != 0, k.dragged) << k.what;
    }
}

TEST_F(BoxSelectionTest, DraggedOnceStaysDraggedAndUpdatesOnlyWhileActive) {
    Model({0, 0, 0});
    BoxSelection& box = EditorBoxSelection(location);
    box.Update({10, 0, 10});  // not begun
    EXPECT_TRUE(box.selected.empty());
    EXPECT_EQ(box.dragged, 0);
    box.Begin({-5, 0, -5});
    box.Update({5, 0, 5});
    EXPECT_EQ(box.selected.size(), 1u);
    // Back within 3 units: still a dragged box that selects.
    box.Update({-4, 0, -4});
    EXPECT_EQ(box.dragged, 1);
    EXPECT_TRUE(box.selected.empty());
    box.Reset();
    EXPECT_EQ(box.active, 0);
    EXPECT_TRUE(box.selected.empty());
}

TEST_F(BoxSelectionTest, DevModelsAreTakenWithFreshBoundsAfterThePlacedObjects) {
    auto* point = new DevPoint;
    DevModel* dev = Dev(point, {-30, 0, -30});
    LocationModel* post = Model({0, 0, 0});
    // Moved without refreshing its bounds: the selection refreshes them.
    dev->SetPosition({2, 0, 2});
    std::vector<LocationObject*> got = Drag({-5, 0, -5}, {5, 0, 5});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], post);
    EXPECT_EQ(got[1], dev);
}

TEST_F(BoxSelectionTest, OnlyLocationObjectsCountAsSelected) {
    LocationModel* post = Model({0, 0, 0});
    BoxSelection& box = EditorBoxSelection(location);
    box.Begin({-5, 0, -5});
    box.Update({5, 0, 5});
    EXPECT_TRUE(box.IndexOf(post));
    EXPECT_EQ(post->SelectionState(), 1);
    // The same object without the location-object family bit is never selected, though it is in the list.
    post->familyFlags &= ~kFamilyLocationObject;
    EXPECT_FALSE(box.IndexOf(post));
    post->familyFlags |= kFamilyLocationObject;
    EXPECT_FALSE(box.IndexOf(nullptr));
    // An inactive box selects nothing.
    box.active = 0;
    EXPECT_EQ(post->SelectionState(), 0);
}

TEST_F(BoxSelectionTest, MakeGroupGroupsTheRootsAndResets) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({4, 0, 4});
    auto* area = new DevArea;
    DevModel* areaModel = Dev(area, {-40, 0, -40});
    auto* corner = new DevAreaPoint;
    DevModel* cornerModel = Dev(corner, {6, 0, 0});
    area->corners.assign(1, nullptr);
    area->SetPoint(corner, 0);

    BoxSelection& box = EditorBoxSelection(location);
    box.Begin({-5, 0, -5});
    box.Update({8, 0, 8});
    ASSERT_EQ(box.selected.size(), 3u);
    box.MakeGroup();
    EXPECT_EQ(box.active, 0);
    EXPECT_TRUE(box.selected.empty());
    ASSERT_NE(a->group, nullptr);
    EXPECT_EQ(b->group, a->group);
    // The corner brought its area into the group, not itself.
    EXPECT_EQ(areaModel->group, a->group);
    EXPECT_EQ(cornerModel->group, nullptr);
    EXPECT_EQ(a->group->Count(), 3);

    // An empty selection makes no group.
    box.Begin({30, 0, 30});
    box.Update({40, 0, 40});
    box.MakeGroup();
    LocationModel* lone = Model({35, 0, 35});
    EXPECT_EQ(lone->group, nullptr);
}

TEST_F(BoxSelectionTest, GroupingPartsOfTwoBridgesKeepsTheFirstBridges) {
    Bridge* first = MakeBridge({-3, 0, 0});
    Bridge* second = MakeBridge({3, 0, 0});
    LocationModel* post = Model({0, 0, 3});
    BoxSelection& box = EditorBoxSelection(location);
    box.Begin({-5, 0, -5});
    box.Update({5, 0, 5});
    ASSERT_EQ(box.selected.size(), 5u);
    box.MakeGroup();
    ObjectGroup* group = post->group;
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Count(), 2);
    EXPECT_EQ(first->deck->group, group);
    EXPECT_EQ(first->roof->group, nullptr);  // a part of the deck's bridge
    EXPECT_EQ(second->deck->group, nullptr);
    EXPECT_EQ(second->roof->group, nullptr);
}

TEST_F(BoxSelectionTest, ARemovedObjectLeavesTheSelection) {
    LocationModel* post = Model({0, 0, 0});
    BoxSelection& box = EditorBoxSelection(location);
    box.Begin({-5, 0, -5});
    box.Update({5, 0, 5});
    RemoveObject(location, post, true);
    EXPECT_TRUE(box.selected.empty());
}

class BoxSelectionDrawTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        LookDownZ();
        renderDevice->SetRenderState(kRsLighting, 0);
        renderDevice->SetRenderState(kRsZEnable, 0);
        renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
        renderDevice->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
        renderDevice->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
        box.location = &location;
    }

    Location location;
    BoxSelection box;
};

TEST_F(BoxSelectionDrawTest, TheDraggedBoxIsDrawnAndReadBack) {
    // The eye looks down -z: the box from x -5..5 and z -30..-20 stands as a band over the whole height.
    box.Begin({-5, 0, -30});
    box.Update({-3, 0, -28});  // 2.8 across: not yet dragged
    box.Draw(1);
    EXPECT_EQ(CountPixels(0), kSize * kSize);

    box.Update({5, 0, -20});
    box.Draw(0);  // the shadow pass draws no box
    EXPECT_EQ(CountPixels(0), kSize * kSize);
    box.Draw(1);
    // White edges where the near face's sides stand (32 + 32 * 5 / 20 = 40 and 24).
    EXPECT_GT(CountPixels(0xFFFFFF, 23, 0, 26, kSize), kSize / 2);
    EXPECT_GT(CountPixels(0xFFFFFF, 39, 0, 42, kSize), kSize / 2);
    // The faint fill between them, nothing outside.
    const uint32_t inside = Pixel(32, 32);
    EXPECT_NE(inside, 0u);
    EXPECT_NE(inside, 0xFFFFFFu);
    EXPECT_EQ(CountPixels(0, 0, 0, 22, kSize), 22 * kSize);
    EXPECT_EQ(CountPixels(0, 43, 0, kSize, kSize), (kSize - 43) * kSize);
}

// The location's update drives the selection: Alt and a left strike begin it at the cursor, the held button
// drags it in the editor with the count sent to MouseText, a right strike groups it, a release ends it.
std::vector<std::string> mouseTexts;

class UpdatedBoxSelection : public BoxSelectionTest {
protected:
    void SetUp() override {
        BoxSelectionTest::SetUp();
        locationFrameHooks.boxSelection = UpdateBoxSelection;
        locationHooks.mouseText = [](const char* text) { mouseTexts.emplace_back(text); };
        mouseTexts.clear();
        locationEditorEnabled = 1;
        locationUpdateEnabled = 1;
    }
    void TearDown() override {
        Input(synthetic::Key(false, SDL_SCANCODE_LALT));
        Input(synthetic::Button(false, SDL_BUTTON_LEFT, 0, 0));
        locationHooks.mouseText = nullptr;
        locationFrameHooks.boxSelection = nullptr;
        BoxSelectionTest::TearDown();
    }
    static void Input(const SDL_Event& event) { synthetic::Feed(event); }
    // One frame with the cursor over the ground point (no device: the point stands as set).
    void Frame(Vector3 cursor) {
        keyboard.Update();
        mouse.Update();
        location.Pick().planePoint = cursor;
        location.Update(InputFrame::Devices());
    }
};

TEST_F(UpdatedBoxSelection, AltDragSelectsCountsAndARightStrikeGroups) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 10});
    Model({-40, 0, -40});
    BoxSelection& box = EditorBoxSelection(location);

    Input(synthetic::Button(true, SDL_BUTTON_LEFT, 10, 10));  // without Alt: no selection
    Frame({-5, 0, -5});
    EXPECT_EQ(box.active, 0);
    Input(synthetic::Button(false, SDL_BUTTON_LEFT, 10, 10));
    Frame({-5, 0, -5});

    Input(synthetic::Key(true, SDL_SCANCODE_LALT));
    Input(synthetic::Button(true, SDL_BUTTON_LEFT, 10, 10));
    Frame({-5, 0, -5});
    EXPECT_EQ(box.active, 1);
    Frame({15, 0, 15});
    EXPECT_EQ(box.selected.size(), 2u);
    ASSERT_FALSE(mouseTexts.empty());
    EXPECT_EQ(mouseTexts.back(), "#BBCCFFCC2");

    Input(synthetic::Button(true, SDL_BUTTON_RIGHT, 10, 10));
    Frame({15, 0, 15});
    ASSERT_NE(a->group, nullptr);
    EXPECT_EQ(b->group, a->group);
    EXPECT_EQ(box.active, 0) << "grouping ends the selection";
}

// A right strike before the box has been dragged groups nothing and leaves the drag going; a release ends even
// a box never dragged, so a later drag without Alt starts none.
TEST_F(UpdatedBoxSelection, OnlyADraggedBoxGroups) {
    LocationModel* a = Model({0, 0, 0});
    BoxSelection& box = EditorBoxSelection(location);
    Input(synthetic::Key(true, SDL_SCANCODE_LALT));
    Input(synthetic::Button(true, SDL_BUTTON_LEFT, 10, 10));
    Frame({-5, 0, -5});
    Input(synthetic::Button(true, SDL_BUTTON_RIGHT, 10, 10));
    Frame({-4, 0, -4});
    EXPECT_EQ(box.active, 1) << "a strike before the drag";
    EXPECT_EQ(a->group, nullptr);
    Input(synthetic::Button(false, SDL_BUTTON_RIGHT, 10, 10));
    Frame({5, 0, 5});
    ASSERT_EQ(box.selected.size(), 1u) << "the drag went on from where it began";
    Input(synthetic::Button(true, SDL_BUTTON_RIGHT, 10, 10));
    Frame({5, 0, 5});
    EXPECT_NE(a->group, nullptr);
    EXPECT_EQ(box.active, 0);
    Input(synthetic::Button(false, SDL_BUTTON_RIGHT, 10, 10));
    Input(synthetic::Button(false, SDL_BUTTON_LEFT, 10, 10));
    Frame({5, 0, 5});

    // Struck and released in place: the box ends with the release.
    Input(synthetic::Button(true, SDL_BUTTON_LEFT, 10, 10));
    Frame({-5, 0, -5});
    Input(synthetic::Button(false, SDL_BUTTON_LEFT, 10, 10));
    Frame({-5, 0, -5});
    EXPECT_EQ(box.active, 0);
    Input(synthetic::Key(false, SDL_SCANCODE_LALT));
    Input(synthetic::Button(true, SDL_BUTTON_LEFT, 10, 10));
    Frame({-5, 0, -5});
    Frame({5, 0, 5});
    EXPECT_EQ(box.active, 0);
    EXPECT_TRUE(box.selected.empty());
}

TEST_F(UpdatedBoxSelection, AReleaseOrLeavingTheEditorEndsTheSelection) {
    Model({0, 0, 0});
    BoxSelection& box = EditorBoxSelection(location);
    for (bool leaveEditor : {false, true}) {
        Input(synthetic::Key(true, SDL_SCANCODE_LALT));
        Input(synthetic::Button(true, SDL_BUTTON_LEFT, 10, 10));
        Frame({-5, 0, -5});
        Frame({5, 0, 5});
        ASSERT_EQ(box.selected.size(), 1u);
        if (leaveEditor)
            locationEditorEnabled = 0;
        else
            Input(synthetic::Button(false, SDL_BUTTON_LEFT, 10, 10));
        Frame({5, 0, 5});
        EXPECT_EQ(box.active, 0) << (leaveEditor ? "editor off" : "released");
        locationEditorEnabled = 1;
        Input(synthetic::Button(false, SDL_BUTTON_LEFT, 10, 10));
        Frame({5, 0, 5});
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/InputFrame.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "location/CurrentLocation.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location/PlacedObject.h"
#include "objects/SceneObject.h"
#include "support/ImageFixtures.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

void ExpectCorner(const Vector3& actual, const Vector3& expected, int corner) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "corner " << corner;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "corner " << corner;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << "corner " << corner;
}

}  // namespace

TEST(MapIcon, UpdateQuadLaysARectangleOnTheGroundAroundTheObject) {
    struct Case {
        Vector3 pos;
        float angle, scale, width, height, rectSize;
        Vector3 corners[4];
    };
    const Case cases[] = {
        // 8 texture pixels at scale 1 span one square along x; the object's height is dropped.
        {{100, 5, 200}, 0, 1, 8, 8, 40, {{120, 0, 180}, {120, 0, 220}, {80, 0, 220}, {80, 0, 180}}},
        // Turned to heading 90: the height side runs along z, the width side along x.
        {{0, 0, 0}, 90, 0.5f, 16, 8, 40, {{20, 0, 10}, {-20, 0, 10}, {-20, 0, -10}, {20, 0, -10}}},
        // Both sides scale by the square size along x.
        {{0, 0, 0}, 0, 1, 8, 16, 10, {{10, 0, -5}, {10, 0, 5}, {-10, 0, 5}, {-10, 0, -5}}},
    };
    for (const Case& c : cases) {
        Location location;
        location.Grid().SetRectSize(c.rectSize, 1000);  // the depth is never used
        MapIcon icon;
        icon.UpdateQuad(c.pos, c.angle, c.scale, c.width, c.height, &location);
        for (int i = 0; i < 4; ++i) ExpectCorner(icon.corners[i], c.corners[i], i);
    }

    // The colour: the location's default at the first placement, kept afterwards; nothing without a location.
    Location location;
    location.SetMapColor(0xFF112233);
    MapIcon icon;
    icon.UpdateQuad({}, 0, 1, 8, 8, nullptr);
    EXPECT_EQ(icon.color, 0u);
    icon.UpdateQuad({}, 0, 1, 8, 8, &location);
    EXPECT_EQ(icon.color, 0xFF112233u);
    location.SetMapColor(0xFF445566);
    icon.UpdateQuad({}, 0, 1, 8, 8, &location);
    EXPECT_EQ(icon.color, 0xFF112233u);
    // Without a texture an icon is neither placed nor shown.
    Vector3 before = icon.corners[0];
    icon.shown = 1;
    icon.Place({500, 0, 500}, 0, 1, &location);
    EXPECT_EQ(icon.corners[0].x, before.x);
    EXPECT_FALSE(icon.IsShown());
    EXPECT_FALSE(icon.SetTexture(nullptr));
}

class MapIconDeviceTest : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        // An 8 x 8 white picture.
        std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(24, 0xFF));
        ScratchDirectory::Write("data/bitmap/icon.bmp", fixtures::BmpFile(24, 8, 8, 0, {}, rows));
    }
    ScratchDirectory scratch;
};

TEST_F(MapIconDeviceTest, AShownIconIsDrawnInItsColour) {
    Location location;
    location.Grid().SetRectSize(40, location.Grid().RectSizeZ());
    MapIcon icon;
    ASSERT_TRUE(icon.SetTexture("data\\bitmap\\icon"));
    ASSERT_NE(icon.pTexture, nullptr);
    ASSERT_NE(icon.pTexture->texture, 0u) << "the texture is loaded at once";
    EXPECT_EQ(icon.pTexture->width, 8);
    icon.color = 0xFF00FF00;
    icon.Place({0, 7, 0}, 0, 1, &location);  // 40 x 40 around the origin

    TopDownCamera();
    ASSERT_TRUE(pDevice->BeginScene());
    icon.Draw();  // not shown yet: nothing
    pDevice->EndScene();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x000000));

    icon.shown = 1;
    ASSERT_TRUE(pDevice->BeginScene());
    icon.Draw();
    pDevice->EndScene();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00));
    EXPECT_TRUE(devtest::SameRgb(Pixel(20, 20), 0x00FF00));
    EXPECT_TRUE(devtest::SameRgb(Pixel(2, 2), 0x000000)) << "the quad covers only its 40 x 40 units";
    EXPECT_TRUE(devtest::SameRgb(Pixel(61, 32), 0x000000));

    icon.ReleaseTexture();
    EXPECT_EQ(icon.pTexture, nullptr);
}

namespace {

class IconObject : public PlacedObject {
public:
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
};

}  // namespace

TEST_F(MapIconDeviceTest, TheMapDrawsTheIconsOfThePlacedObjectsItShows) {
    Location location;
    location.Grid().SetRectSize(40, location.Grid().RectSizeZ());
    // Two icons on one place: the later one (red) covers the earlier (green) unless the map leaves it out.
    IconObject* objects[2] = {new IconObject, new IconObject};
    const uint32_t colours[2] = {0xFF00FF00, 0xFFFF0000};
    for (int i = 0; i < 2; ++i) {
        location.Placed().Add(objects[i]);
        ASSERT_TRUE(objects[i]->mapIcon.SetTexture("data\\bitmap\\icon"));
        objects[i]->mapIcon.color = colours[i];
        objects[i]->mapIcon.shown = 1;
        objects[i]->mapIcon.Place({0, 7, 0}, 0, 1, &location);
    }
    struct Case {
        bool hidden;
        uint32_t seen;
    };
    for (const Case& c : {Case{true, 0x00FF00}, Case{false, 0xFF0000}}) {
        objects[1]->hidden = c.hidden;
        objects[1]->inView = true;
        location.UpdateMapVisibility();
        EXPECT_EQ(objects[1]->mapVisible, c.hidden ? 0 : 1);
        EXPECT_TRUE(objects[1]->inView) << "the object's own visibility is left as it was";
        TopDownCamera();
        ASSERT_TRUE(pDevice->BeginScene());
        location.DrawMapIcons();
        pDevice->EndScene();
        EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), c.seen)) << c.hidden;
    }
}

// The map chooses what it shows again whenever the visible set is built again, not only when the view moved:
// an object hidden while the map is up (the view held still) leaves the map at the next frame, and shown
// again comes back.
TEST_F(MapIconDeviceTest, TheShownMapFollowsAnObjectHiddenWithoutAViewChange) {
    Location location;
    location.CreateGrid(2, 2, 40, 40, 1);
    SetCurrentLocation(&location);
    const uint8_t wasEditor = locationEditorEnabled, wasUpdate = locationUpdateEnabled;
    locationEditorEnabled = 0;
    locationUpdateEnabled = 1;
    auto* object = new IconObject;
    location.Placed().Add(object);
    ASSERT_TRUE(object->mapIcon.SetTexture("data\\bitmap\\icon"));
    object->mapIcon.shown = 1;
    object->mapIcon.Place({0, 7, 0}, 0, 1, &location);
    location.Camera().SetPositionDirection({0, 100, 0}, {0, -0.70710678f, -0.70710678f});
    location.Map().shown = true;
    location.Update(InputFrame::Devices());
    ASSERT_EQ(object->mapVisible, 1);

    for (const bool hidden : {true, false}) {
        // What hiding does to a placed object: the visible set is to be built again; the view stays.
        location.Look().viewChanged = 0;
        object->hidden = hidden;
        location.Placed().renderListDirty = 1;
        location.Update(InputFrame::Devices());
        EXPECT_EQ(object->mapVisible, hidden ? 0 : 1) << hidden;
    }
    SetCurrentLocation(nullptr);
    locationEditorEnabled = wasEditor;
    locationUpdateEnabled = wasUpdate;
}

#pragma once
// A generated location of 12 x 12 squares of 10 (x and z from -60 to 60, object buckets 30 across) with the
// placed objects the group and selection tests build on it: posts 2 x 2 across and 20 high, dev models with
// their dev objects, areas with their corners and bridges with a deck and a roof.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "location/Location.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevArea.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"
#include "support/PlacedObjectMakers.h"
#include "support/ScratchDirectory.h"

// On another base (the real device's fixture) for tests that draw or pick through a view.
template <class Base = ::testing::Test>
class PlacedObjectTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        InstallPlacedObjectHooks();
        SetCurrentLocation(&location);
        // 12 x 12 squares of 10: x and z run from -60 to 60; the object buckets are 30 across.
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        // A post 2 x 2 across and 20 high (model z up).
        ScratchDirectory::Write("m/post.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1),
                                                                   mdl2test::Rectangle("post.tga", -1, 0, 1, 20, 1)}));
        // The bridges' definition.
        ScratchDirectory::Write("bridges/stone.txt", "(name \"stone\") (model \"m\\post.mdl\") (size 1 1 3)\n");
    }
    void TearDown() override {
        location.Free();
        SetCurrentLocation(nullptr);
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
        Base::TearDown();
    }

    LocationModel* Model(Vector3 at, const char* name = nullptr) {
        return placed::AddModel(location, "m\\post.mdl", at, name);
    }
    // A dev model showing the dev object.
    DevModel* Dev(DevObject* object, Vector3 at) { return placed::AddDev(location, object, at); }
    // An area with corners at the points; its dev model stands at the first point.
    DevArea* Area(const std::vector<Vector3>& points) { return placed::AddArea(location, points); }

    static bool InBucket(const LocationObject* object, const ObjectBucket* bucket) {
        return std::find(bucket->objects.begin(), bucket->objects.end(), object) != bucket->objects.end();
    }
    ObjectBucket* BucketAt(float x, float z) {
        int c = static_cast<int>(std::floor((x + 60) / 30)), r = static_cast<int>(std::floor((z + 60) / 30));
        return location.Grid().ObjectBuckets()[static_cast<size_t>(r * location.Grid().NumObjectBucketsX() + c)].get();
    }
    static void ExpectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
    int PlacedCount() const {
        return static_cast<int>(location.Placed().objects.size() + location.Placed().devModels.size());
    }

    // A bridge of the location with a deck and a roof at the point, turned by the quarter turns.
    Bridge* MakeBridge(Vector3 at, int8_t rotation = 0) {
        return placed::AddBridge(location, "m\\post.mdl", at, rotation);
    }

    ScratchDirectory scratch;
    Location location;
};

using PlacedObjectTest = PlacedObjectTestOn<>;

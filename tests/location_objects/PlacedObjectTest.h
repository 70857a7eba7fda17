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
        auto* model = new LocationModel;
        model->part.SetModelByName("m\\post.mdl");
        model->SetLocation(&location);
        model->SetPosition(at);
        model->SetName(name);
        AddPlacedObject(&location, model);
        model->Refresh(0);
        return model;
    }

    // A dev model showing the dev object.
    DevModel* Dev(DevObject* object, Vector3 at) {
        auto* model = new DevModel;
        model->SetLocation(&location);
        model->SetPosition(at);
        model->SetDevObject(object);
        AddPlacedObject(&location, model);
        location.DevObjects().Add(object);
        model->Refresh(0);
        return model;
    }

    // An area with corners at the points; its dev model stands at the first point.
    DevArea* Area(const std::vector<Vector3>& points) {
        auto* area = new DevArea;
        Dev(area, points.front());
        area->corners.assign(points.size(), nullptr);
        for (size_t i = 0; i < points.size(); ++i) {
            auto* corner = new DevAreaPoint;
            Dev(corner, points[i]);
            area->SetPoint(corner, static_cast<int>(i));
        }
        return area;
    }

    static bool InBucket(const LocationObject* object, const ObjectBucket* bucket) {
        return std::find(bucket->objects.begin(), bucket->objects.end(), object) != bucket->objects.end();
    }
    ObjectBucket* BucketAt(float x, float z) {
        int c = static_cast<int>(std::floor((x + 60) / 30)), r = static_cast<int>(std::floor((z + 60) / 30));
        return location.Grid().objectBuckets[static_cast<size_t>(r * location.Grid().numObjectBucketsX + c)].get();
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
        auto def = std::make_unique<BridgeDef>();
        def->path = "bridges\\stone.txt";
        def->refCount = 1;
        auto* bridge = new Bridge;
        bridge->location = &location;
        bridge->definition = def.get();
        bridge->rotation = rotation;
        bridge->xOdd = 1;
        location.Bridges().bridgeDefs.push_back(std::move(def));
        for (BridgeModel** slot : {&bridge->deck, &bridge->roof}) {
            auto* part = new BridgeModel;
            part->part.SetModelByName("m\\post.mdl");
            part->SetLocation(&location);
            part->SetPosition(at);
            part->pBridge = bridge;
            AddPlacedObject(&location, part);
            part->Refresh(0);
            *slot = part;
        }
        bridge->id = BridgeId{++location.Bridges().nextBridgeId};
        location.Bridges().bridges.emplace_back(bridge);
        return bridge;
    }

    ScratchDirectory scratch;
    Location location;
};

using PlacedObjectTest = PlacedObjectTestOn<>;

// The finish of a location's load and of its restore from a saved state: a developer area entered again with
// someone already inside learns it without announcing them, and still announces whoever arrives later.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/InputFrame.h"
#include "location/LocationFiles.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/PlacedObjectTest.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/Object3D.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectsHooks.h"
#include "support/LocationFileHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// A game object of the hero's kind that a saved state brings back standing at x = its saved id.
class Visitor : public Object3D {
public:
    Visitor() { kind = kKindObject3D | kKindHero; }
    bool Load(const char*, bool) override { return true; }
    void RestoreState(const StateRecord& record) override {
        position = {static_cast<float>(record.savedId), 0, 0};
        if (location) location->AddGameObjectToBuckets(this, position.x, position.z, position.x, position.z);
    }
};

class LocationRefreshTest : public PlacedObjectTestOn<ScriptTest> {
protected:
    void SetUp() override {
        PlacedObjectTestOn<ScriptTest>::SetUp();
        InstallLocationFileHooks();
        RegisterObjectClass("visitor", [] { return static_cast<GameObject*>(new Visitor); });
        ASSERT_EQ(Run("log = ''\nfunction In(area, who) log = log .. 'in:' .. who .. ';' end\n"), 0) << ErrorLog();
        ScratchDirectory::Write("act/gate.txt", "(objects HERO) (funcIn \"In\")\n");
    }
    void TearDown() override {
        locationLoadHooks = LocationLoadHooks{};
        PlacedObjectTestOn<ScriptTest>::TearDown();
    }

    // The location saved with a square area round the origin and read back from its files.
    DevArea* LoadWithArea() {
        DevArea* area = Area({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
        area->SetActionFile("act\\gate.txt");
        LocationFiles::Texts texts;
        EXPECT_TRUE(location.Files().MakeTexts(false, &texts));
        ScratchDirectory::Write("loc/gate.trn", texts.trn);
        location.Files().Load("loc\\gate.trn", 0, 0, nullptr);
        for (PlacedObject* model : location.Placed().devModels)
            if (auto* found = dynamic_cast<DevArea*>(model->devObject)) return found;
        return nullptr;
    }
    // A saved state whose game objects are visitors at the x positions.
    static LocationState StateWithVisitors(std::initializer_list<int> xs) {
        LocationState state;
        for (int x : xs) {
            auto record = std::make_unique<StateRecord>();
            record->SetClassFile("v.visitor");
            record->savedId = x;
            state.dynamicRecords.push_back(std::move(record));
        }
        return state;
    }
    std::string TakeLog() {
        const std::string text = Global("log");
        Run("log = ''", "clear.lua");
        return text;
    }
};

TEST_F(LocationRefreshTest, AnAreaEnteredAgainKnowsWhoIsInsideAndAnnouncesOnlyLaterArrivals) {
    DevArea* area = LoadWithArea();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->pTrigger, nullptr);
    // Someone stood inside and one outside when the game was saved; the location is entered again with it.
    const LocationState state = StateWithVisitors({5, 40});
    location.Files().RestoreState(state);
    int32_t inside = 0;
    for (int s = 0; s < GoList::kMaxObjects; ++s)
        if (auto* visitor = dynamic_cast<Visitor*>(location.Objects()->Slot(s).object);
            visitor && visitor->GetPosition().x == 5)
            inside = visitor->id.Value();
    ASSERT_NE(inside, 0);
    EXPECT_EQ(area->pTrigger->inside, std::vector<int32_t>{inside});

    location.Update(InputFrame::Devices());
    EXPECT_EQ(TakeLog(), "") << "the one already inside is no arrival";

    auto* newcomer = new Visitor;
    newcomer->Pose().SetPositionAlone({-5, 0, 5});
    const int32_t id = location.Objects()->Add(newcomer).Value();
    location.Filing().AddGameObjectToBuckets(newcomer, -5, 5, -5, 5);
    location.Update(InputFrame::Devices());
    EXPECT_EQ(TakeLog(), "in:" + std::to_string(id) + ";");
}

TEST_F(LocationRefreshTest, AFreshLoadWithoutAStateAnnouncesWhoIsInsideAtTheFirstFrame) {
    DevArea* area = LoadWithArea();
    ASSERT_NE(area, nullptr);
    auto* visitor = new Visitor;
    const int32_t id = location.Objects()->Add(visitor).Value();
    location.Update(InputFrame::Devices());
    EXPECT_EQ(TakeLog(), "in:" + std::to_string(id) + ";");
}

// The location's running effects as the effect list keeps them: each update advances every one.
class RunningEffects : public EffectListView {
public:
    void Update() override { advanced += running; }
    void Clear() override { running = 0; }
    void CollectVisible(std::vector<SceneObject*>&, const Vector3&) const override {}
    int running = 3, advanced = 0;
};
RunningEffects* effects = nullptr;

// Entered again from a saved state, the location keeps nothing of what ran while it was left: no effect runs
// on, no list of the last frame names an object or game object, nothing is under the mouse.
TEST_F(LocationRefreshTest, ARestoredLocationRunsNoEffectItHadAndForgetsItsLastFrame) {
    objectEffectHooks.newEffectList = [] {
        effects = new RunningEffects;
        return static_cast<EffectListView*>(effects);
    };
    DevArea* area = LoadWithArea();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(location.Effects(), nullptr);
    auto* visitor = new Visitor;
    visitor->Pose().SetPositionAlone({5, 0, 5});
    location.Objects()->Add(visitor);
    location.Update(InputFrame::Devices());
    ASSERT_EQ(effects->advanced, 3);
    location.Lists().visibleGameObjects.push_back(visitor);
    location.Lists().renderList.push_back(visitor);
    location.Pick().hoverGameObject = visitor;
    location.Pick().hoverItem = visitor;

    location.Files().RestoreState(StateWithVisitors({}));
    EXPECT_EQ(effects->running, 0);
    EXPECT_TRUE(location.Lists().visibleGameObjects.empty());
    EXPECT_TRUE(location.Lists().renderList.empty());
    EXPECT_EQ(location.Pick().hoverGameObject, nullptr);
    EXPECT_EQ(location.Pick().hoverItem, nullptr);
    EXPECT_TRUE(area->pTrigger->inside.empty()) << "the visitor left with the objects, silently";
    location.Update(InputFrame::Devices());
    EXPECT_EQ(effects->advanced, 3) << "no effect ran after the restore";
    objectEffectHooks.newEffectList = nullptr;
    location.Free();
}

}  // namespace

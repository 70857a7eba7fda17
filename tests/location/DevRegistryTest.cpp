// The location's developer-object registry (ids, name search, rename, point positions) and its wave
// emitters of their own.

#include <gtest/gtest.h>

#include <string>

#include "location/Location.h"
#include "location/PlacedObject.h"

namespace {

class NamedDev : public DevObjectView {
public:
    // kindFlags is inherited, so it can't go in the initializer list and is assigned in the body.
    NamedDev(const char* text, uint32_t kind, Vector3 at = {}) : label(text ? text : ""), at(at) { kindFlags = kind; }
    Vector3 GetPosition() const override { return at; }
    // The pointer returned points into label, so it must not be kept across a SetName.
    const char* GetName() const override { return label.empty() ? nullptr : label.c_str(); }
    void SetName(const char* text) override { label = text ? text : ""; }
    std::string label;
    Vector3 at;
};

}  // namespace

TEST(DevRegistry, IdsCountOnAndAreNeverReused) {
    Location location;
    NamedDev* objects[3];
    for (int i = 0; i < 3; ++i) {
        objects[i] = new NamedDev("p", kDevPoint);
        // The registry's list holds smart pointers: objects are made with new and handed over, and
        // the test deletes none itself.
        location.DevObjects().Add(objects[i]);
        EXPECT_EQ(objects[i]->id.Value(), i + 1);
        EXPECT_EQ(objects[i]->pLocation, &location);
    }
    // Taking out the middle one leaves ids 1 and 3. The next id must then be 4: neither the freed
    // 2 nor 3, the list's size plus one.
    location.DevObjects().Remove(objects[1], true);
    auto* fourth = new NamedDev("q", kDevPoint);
    location.DevObjects().Add(fourth);
    EXPECT_EQ(fourth->id.Value(), 4);
    EXPECT_EQ(location.DevObjects().Find(DevObjectId{4}), fourth);
    EXPECT_EQ(location.DevObjects().Find(DevObjectId{2}), nullptr);
    // Removal keeps the order of those behind.
    ASSERT_EQ(location.DevObjects().objects.size(), 3u);
    EXPECT_EQ(location.DevObjects().objects[1].get(), objects[2]);
}

TEST(DevRegistry, NamesAreFoundInAnyCaseAndOnlyPointsGiveAPosition) {
    Location location;
    auto* door = new NamedDev("Door", kDevPoint, {1, 2, 3});
    auto* bell = new NamedDev("bell", kDevSoundPoint, {4, 5, 6});
    auto* unnamed = new NamedDev(nullptr, kDevArea);
    auto* gate = new NamedDev("GATE", kDevPoint | kDevTeleport, {7, 8, 9});
    for (DevObjectView* object : {static_cast<DevObjectView*>(door), static_cast<DevObjectView*>(bell),
                                  static_cast<DevObjectView*>(unnamed), static_cast<DevObjectView*>(gate)})
        location.DevObjects().Add(object);

    struct Case {
        const char* name;
        DevObjectView* found;
        Vector3 position;
    };
    // The zero vector stands for both no such name and found but not a point. GATE carries a
    // second kind flag and still gives its position, so the kind is tested as a flag, not for
    // equality.
    const Case cases[] = {
        {"door", door, {1, 2, 3}},       {"DOOR", door, {1, 2, 3}},     {"gate", gate, {7, 8, 9}},
        {"BELL", bell, {0, 0, 0}},  // a sound point: no position
        {"nothing", nullptr, {0, 0, 0}}, {nullptr, unnamed, {0, 0, 0}}, {"", unnamed, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(location.DevObjects().FindByName(c.name), c.found);
        const Vector3 p = location.DevObjects().PointPosition(c.name);
        EXPECT_EQ(p.x, c.position.x);
        EXPECT_EQ(p.y, c.position.y);
        EXPECT_EQ(p.z, c.position.z);
    }
    // The search sorted the list: unnamed first, then by name without regard to case.
    EXPECT_TRUE(location.DevObjects().sorted);
    EXPECT_EQ(location.DevObjects().objects[0].get(), unnamed);
    // Ignoring case the order is unnamed, bell, Door, GATE. A plain byte comparison would put
    // capitals first and leave GATE at index 2.
    EXPECT_EQ(location.DevObjects().objects[3].get(), gate);

    // Collecting keeps list order and counts.
    std::vector<DevObjectView*> points;
    EXPECT_EQ(location.DevObjects().Collect(kDevPoint, points), 2);
    EXPECT_EQ(points, (std::vector<DevObjectView*>{door, gate}));
}

TEST(DevRegistry, ARenamedObjectIsFoundUnderItsNewNameOnly) {
    Location location;
    auto* a = new NamedDev("alpha", kDevPoint);
    auto* b = new NamedDev("beta", kDevPoint);
    location.DevObjects().Add(a);
    location.DevObjects().Add(b);
    // This search leaves the list sorted, so the cleared flag checked below must come from Rename.
    ASSERT_EQ(location.DevObjects().FindByName("alpha"), a);
    // Set by hand, since no search here sorts the placed objects.
    location.Placed().objectsByNameSorted = 1;
    location.DevObjects().Rename(a, "Zeta");
    EXPECT_FALSE(location.DevObjects().sorted);
    EXPECT_FALSE(location.Placed().objectsByNameSorted);  // the developer model carries the name
    EXPECT_EQ(location.DevObjects().FindByName("alpha"), nullptr);
    EXPECT_EQ(location.DevObjects().FindByName("zeta"), a);
    // Alpha stood before beta, but Zeta belongs after it. Finding both shows that the list was put
    // in order again.
    EXPECT_EQ(location.DevObjects().FindByName("BETA"), b);
}

TEST(DevRegistry, WaveEmittersOfTheirOwnAreAddedAndRemoved) {
    Location location;
    WaveEmitter* first = location.Water().AddWaveEmitter(Vector3{10, 0, 20}, Vector3{1, 0, 0});
    WaveEmitter* second = location.Water().AddWaveEmitter(Vector3{30, 0, 20}, Vector3{0, 0, 1});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pLocation, &location);
    EXPECT_EQ(first->pVertex, nullptr);
    EXPECT_EQ(first->side, 0);
    EXPECT_EQ(first->Position().x, 10);
    EXPECT_EQ(second->direction.z, 1);
    // The box is worked out from the position.
    EXPECT_LT(first->boxMin.x, 10);
    EXPECT_GT(first->boxMax.x, 10);
    // Linked by hand so that removing second has a link to clear.
    first->pNext = second;

    // Never added and on the stack: removal must leave the list as it is and must not delete this
    // one.
    WaveEmitter stranger;
    location.Water().RemoveWaveEmitter(&stranger);
    EXPECT_EQ(location.Water().waveEmitters.size(), 2u);
    // This deletes second, so the checks after it use first alone.
    location.Water().RemoveWaveEmitter(second);
    ASSERT_EQ(location.Water().waveEmitters.size(), 1u);
    EXPECT_EQ(location.Water().waveEmitters[0].get(), first);
    EXPECT_EQ(first->pNext, nullptr);  // no link to a deleted emitter is left
}

// Wave generators: the ring of the location's emitters for a radius (from the entry's arguments or the
// editor's steps), their directions and links, moving with the generator, copies with rings of their own,
// the emitters leaving with the generator, and picking against its world box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/Parcon.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/PlacedObjectTest.h"
#include "location_objects/terrain_effects/TeWaveGen.h"
#include "support/VectorMatch.h"

namespace {

class TeWaveGenTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        ScratchDirectory::Write("te/in.txt", "(goOutside 0)\n");
        ScratchDirectory::Write("te/out.txt", "(goOutside 1)\n");
    }
    TeWaveGen* Generator(const char* file, int radius, Vector3 at = {}) {
        auto* generator = new TeWaveGen;
        generator->SetLocation(&location);
        generator->Load(file, radius);
        generator->SetPosition(at);
        AddPlacedObject(&location, generator);
        return generator;
    }
    size_t LocationEmitters() const { return location.Water().waveEmitters.size(); }

    // The ring round centre: emitters radius away, n + 1 of them every 360 / n degrees from 0 with the last on
    // the first, each linked to the next, pointing horizontally toward the centre (or away from it).
    static void ExpectRing(const TeWaveGen& generator, Vector3 centre, int radius, int n, bool outward) {
        ASSERT_EQ(generator.emitters.size(), static_cast<size_t>(n + 1));
        // Positions in floats: a ring of a million units is exact to a few hundredths.
        const float near = 1e-3f * std::max(1.0f, static_cast<float>(radius) / 100);
        for (int i = 0; i <= n; ++i) {
            const WaveEmitter* e = generator.emitters[static_cast<size_t>(i)];
            const float a = static_cast<float>(i) * 360.0f / static_cast<float>(n) * 3.14159265f / 180.0f;
            const float r = static_cast<float>(radius);
            EXPECT_TRUE(NearVector(e->Position(), centre + Vector3{r * std::cos(a), 0, r * std::sin(a)}, near))
                << "emitter " << i;
            const Vector3 in = (centre - e->Position()) * (1 / r);
            EXPECT_TRUE(NearVector(e->direction, outward ? in * -1.0f : in, 1e-4f)) << "emitter " << i;
            EXPECT_EQ(e->pNext, generator.emitters[static_cast<size_t>((i + 1) % (n + 1))]) << "emitter " << i;
        }
        EXPECT_TRUE(NearVector(generator.emitters.back()->Position(), generator.emitters.front()->Position(), near));
    }
};

TEST_F(TeWaveGenTest, TheRadiusSetsTheRingOfEmitters) {
    struct Case {
        const char* file;
        int argument;  // from the entry's arguments; 0 keeps the radius
        int radius, n;
        bool outward;
    };
    const Case cases[] = {
        {"te\\in.txt", 0, 10, 3, false},
        {"te\\in.txt", 20, 20, 5, false},
        {"te\\out.txt", 20, 20, 5, true},
        {"te\\in.txt", 33, 33, 8, false},
        {"te\\in.txt", -5, 1, 3, false},
        // Beyond the limits: the radius bounded, the ring's emitters spread wider.
        {"te\\in.txt", 2000000000, TeWaveGen::kMaxRadius, TeWaveGen::kMaxEmitters, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        TeWaveGen* generator = Generator(c.file, c.argument, {5, 1, -5});
        EXPECT_EQ(generator->ringRadius, c.radius);
        ExpectRing(*generator, {5, 1, -5}, c.radius, c.n, c.outward);
        EXPECT_EQ(LocationEmitters(), static_cast<size_t>(c.n + 1));
        EXPECT_TRUE(NearVector(generator->frame.boxMin, Vector3{5.0f - c.radius, -1, -5.0f - c.radius}));
        EXPECT_TRUE(NearVector(generator->frame.boxMax, Vector3{5.0f + c.radius, 3, -5.0f + c.radius}));
        RemoveObject(location, generator, true);
        EXPECT_EQ(LocationEmitters(), 0u) << "the emitters leave with their generator";
    }
}

TEST_F(TeWaveGenTest, MovingCarriesTheEmittersAndEditorStepsLayTheRingAgain) {
    TeWaveGen* generator = Generator("te\\in.txt", 20);
    const std::vector<WaveEmitter*> before = generator->emitters;
    generator->SetPosition({5, 0, 0});
    EXPECT_EQ(generator->emitters, before);
    ExpectRing(*generator, {5, 0, 0}, 20, 5, false);

    struct Step {
        int flags, radius;
    };
    // Grow by one for each axis bit; shrinking stops at 1.
    const Step steps[] = {{1 + 4 + 16, 22}, {1 + 4 + 8 + 16, 25}, {2 + 8, 24}, {0, 24}, {2 + 4 + 8 + 16, 21}};
    for (const Step& s : steps) {
        generator->EditScale(s.flags);
        EXPECT_EQ(generator->ringRadius, s.radius) << s.flags;
        ExpectRing(*generator, {5, 0, 0}, s.radius, std::max(s.radius / 4, 3), false);
        EXPECT_EQ(LocationEmitters(), generator->emitters.size());
    }
    for (int i = 0; i < 30; ++i) generator->EditScale(2 + 4);
    EXPECT_EQ(generator->ringRadius, 1);
    ExpectRing(*generator, {5, 0, 0}, 1, 3, false);
}

TEST_F(TeWaveGenTest, ACopyLaysItsOwnRingAndTheEntryKeepsFileAndRadius) {
    TeWaveGen* generator = Generator("te\\out.txt", 20, {10, 0, 10});
    std::unique_ptr<TerrainEffect> copy(generator->Duplicate());
    auto* copied = dynamic_cast<TeWaveGen*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ExpectRing(*copied, {10, 0, 10}, 20, 5, true);
    for (WaveEmitter* e : copied->emitters)
        EXPECT_EQ(std::count(generator->emitters.begin(), generator->emitters.end(), e), 0);
    EXPECT_EQ(LocationEmitters(), 12u);
    copy.reset();
    EXPECT_EQ(LocationEmitters(), 6u);

    EXPECT_EQ(generator->GetCreateArgs(), "\"te\\out.txt\" 20");
    // A generator made outside a location lays no ring.
    TeWaveGen alone;
    alone.Load("te\\in.txt", 12);
    EXPECT_TRUE(alone.emitters.empty());
}

TEST_F(TeWaveGenTest, PickingTakesTheNearerOfTheBoxTriangles) {
    TeWaveGen* generator = Generator("te\\in.txt", 10, {20, 4, 20});
    // The box runs 10..30 in x and z, 2..6 in y. The first triangle lies on the floor over (10, 10), (30, 10),
    // (30, 30); the second slants from the floor's far edge (x 10, z 30) up to the top's near edge (z 10).
    struct Case {
        Vector3 start, end;
        bool hits;
        Vector3 hit;
    };
    const Case cases[] = {
        {{25, 20, 15}, {25, -20, 15}, true, {25, 5, 15}},  // through both: the slanted one is nearer
        {{25, -20, 15}, {25, 20, 15}, true, {25, 2, 15}},  // from below: the floor first
        {{29, -20, 29}, {29, 20, 29}, true, {29, 2, 29}},  // the floor only
        {{45, 20, 15}, {45, -20, 15}, false, {}},
    };
    for (const Case& c : cases) {
        Vector3 hit;
        float distance = 1e9f;
        EXPECT_EQ(generator->RayTest(c.start, c.end, &hit, &distance, nullptr), c.hits);
        EXPECT_EQ(generator->RayTest(c.start, c.end, nullptr, nullptr, nullptr), c.hits);
        if (!c.hits) continue;
        EXPECT_TRUE(NearVector(hit, c.hit));
        EXPECT_FLOAT_EQ(distance, (c.hit - c.start).Length());
    }
}

}  // namespace

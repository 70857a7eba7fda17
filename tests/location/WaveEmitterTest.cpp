// Wave emitters: the side table, the box and moves, the visibility schedule against the real device's
// view, the rings spawned (chance, waves off, unlinked, the blended direction, opposite directions) and
// the editor's lines read back from the frame.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/AppState.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/WaveEmitter.h"
#include "objects/Object3D.h"
#include "support/DeviceFixture.h"
#include "support/TopDownView.h"

namespace {

TEST(WaveEmitter, SidesGiveTheirDirectionsAndOthersLeaveTheSide) {
    const struct {
        int side;
        Vector3 direction;
        int storedSide;
    } cases[] = {{0, {-1, 0, 0}, 0}, {1, {0, 0, -1}, 1}, {2, {1, 0, 0}, 2},
                 {3, {0, 0, 1}, 3},  {4, {0, 0, 0}, 3},  {-1, {0, 0, 0}, 3}};
    WaveEmitter emitter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        emitter.SetSide(c.side);
        EXPECT_EQ(emitter.direction.x, c.direction.x);
        EXPECT_EQ(emitter.direction.y, 0.0f);
        EXPECT_EQ(emitter.direction.z, c.direction.z);
        EXPECT_EQ(emitter.side, c.storedSide);
    }
}

TEST(WaveEmitter, TheBoxReachesTwoSquaresAndFollowsTheVertexItStandsAt) {
    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    auto own = std::make_unique<WaveEmitter>();
    own->ownPosition = {5, 1, -5};
    WaveEmitter* emitter = location.Water().AddWaveEmitter(std::move(own));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->pLocation, &location);
    EXPECT_EQ(emitter->boxMin.x, 5 - 20.0f);
    EXPECT_EQ(emitter->boxMax.y, 1 + 20.0f);
    EXPECT_EQ(emitter->boxMax.z, -5 + 20.0f);
    emitter->Move({1, 0, 2});
    EXPECT_EQ(emitter->Position().x, 6.0f);
    EXPECT_EQ(emitter->boxMin.z, -3 - 20.0f);

    // At a vertex: a move changes only the emitter's own position; the box stays around the vertex.
    TerrainVertex* vertex = location.Grid().VertexAt(1, 1);
    ASSERT_NE(vertex, nullptr);
    emitter->pVertex = vertex;
    emitter->Move({100, 0, 0});
    EXPECT_EQ(emitter->ownPosition.x, 106.0f);
    EXPECT_EQ(emitter->Position().x, vertex->position.x);
    EXPECT_EQ(emitter->boxMin.x, vertex->position.x - 20);

    location.Free();
    EXPECT_TRUE(location.Water().waveEmitters.empty());
}

TEST(WaveEmitter, AVertexKeepsItsShoreEmittersOnePerSideUntilTheyGo) {
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    TerrainVertex* vertex = location.Grid().VertexAt(1, 1);
    WaveEmitter* made[2] = {};
    for (int side : {1, 3}) {
        auto emitter = std::make_unique<WaveEmitter>();
        emitter->pVertex = vertex;
        emitter->SetSide(side);
        made[side / 2] = location.Water().AddWaveEmitter(std::move(emitter));
    }
    location.Water().AddWaveEmitter(std::make_unique<WaveEmitter>());  // standing at no vertex: no slot
    EXPECT_EQ(vertex->waveEmitters[0], nullptr);
    EXPECT_EQ(vertex->waveEmitters[1], made[0]);
    EXPECT_EQ(vertex->waveEmitters[2], nullptr);
    EXPECT_EQ(vertex->waveEmitters[3], made[1]);
    EXPECT_EQ(location.Grid().VertexAt(0, 0)->waveEmitters[0], nullptr);
    location.Water().FreeWaveEmitters();
    for (WaveEmitter* slot : vertex->waveEmitters) EXPECT_EQ(slot, nullptr) << "no slot outlives its emitter";
}

// The device looks straight down on the origin from 50 units up; the emitters live in a 4 x 4 grid of
// 10-unit squares. Waves are on, the random table is fixed by each test.
class WaveEmitterViewTest : public devtest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        renderDevice = pDevice;
        vertexBuffer3D = buffer3D;
        LookStraightDown(pDevice);
        location.CreateGrid(4, 4, 10, 10, 1);
        savedFlags = fxDetailFlags;
        savedFrame = frameClock.frameCount;
        fxDetailFlags = 31;
    }
    void TearDown() override {
        renderDevice = nullptr;
        vertexBuffer3D = 0;
        fxDetailFlags = savedFlags;
        frameClock.frameCount = savedFrame;
        randomTable.Free();
    }

    WaveEmitter* Add(Vector3 position, int side) {
        auto emitter = std::make_unique<WaveEmitter>();
        emitter->ownPosition = position;
        emitter->SetSide(side);
        return location.Water().AddWaveEmitter(std::move(emitter));
    }

    Location location;
    uint32_t savedFlags = 0;
    int savedFrame = 0;
};

TEST_F(WaveEmitterViewTest, VisibilityIsTestedOnScheduleAndKeptBetween) {
    WaveEmitter* emitter = Add({0, 0, 0}, 2);
    // Out of view the test runs on odd steps only; in view on every step but each fifth.
    const struct {
        int step;
        Vector3 at;
        bool answer;
    } steps[] = {
        {2, {0, 0, 0}, false},      // stored answer (clear), though in view
        {3, {0, 0, 0}, true},       // tested
        {5, {5000, 0, 0}, true},    // stored answer (set), though out of view
        {6, {5000, 0, 0}, false},   // tested
        {7, {0, 0, 0}, true},       // tested
        {10, {5000, 0, 0}, true},   // stored
        {12, {5000, 0, 0}, false},  // tested (12 is no multiple of 5)
        {14, {0, 0, 0}, false},     // stored (clear, even step)
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        frameClock.frameCount = s.step;
        emitter->ownPosition = s.at;
        emitter->UpdateBox();
        EXPECT_EQ(emitter->IsVisible(), s.answer);
        EXPECT_EQ(emitter->visible != 0, s.answer);
    }
}

TEST_F(WaveEmitterViewTest, RingsSpawnOnlyWithWavesOnInViewAndLinked) {
    WaveEmitter* first = Add({-5, 0, 0}, 2);
    WaveEmitter* second = Add({5, 0, 0}, 2);
    frameClock.frameCount = 1;  // a tested step
    // Chance 0: every step of a visible, linked emitter spawns; the unlinked second never does.
    for (int step = 0; step < 3; ++step) location.Water().StepWaveEmitters(0);
    EXPECT_EQ(location.Water().waveRings.rings.size(), 0u);
    first->pNext = second;
    for (int step = 0; step < 3; ++step) location.Water().StepWaveEmitters(0);
    EXPECT_EQ(location.Water().waveRings.rings.size(), 3u);
    for (const WaveRing& ring : location.Water().waveRings.rings) {
        EXPECT_GE(ring.speed, 17 * WaveRings::kSizeScale);
        EXPECT_LE(ring.speed, 29 * WaveRings::kSizeScale);
    }

    // Waves off, an emitter out of view, an emitter without its location: nothing.
    const struct {
        const char* name;
        uint32_t flags;
        Vector3 at;
        bool hasLocation;
    } idle[] = {{"waves off", 31 & ~2u, {-5, 0, 0}, true},
                {"out of view", 31, {-5000, 0, 0}, true},
                {"no location", 31, {-5, 0, 0}, false}};
    for (const auto& c : idle) {
        SCOPED_TRACE(c.name);
        location.Water().waveRings.Clear();
        fxDetailFlags = c.flags;
        first->ownPosition = c.at;
        first->UpdateBox();
        first->pLocation = c.hasLocation ? &location : nullptr;
        first->visible = 0;
        first->Step(0);
        EXPECT_TRUE(location.Water().waveRings.rings.empty());
    }

    // A chance of 3 spawns when the draw gives 0 only.
    fxDetailFlags = 31;
    first->pLocation = &location;
    first->ownPosition = {-5, 0, 0};
    first->UpdateBox();
    location.Water().waveRings.Clear();
    randomTable.SetValues({0.5f});  // RandomInt (0, 3) gives 1 (1.5, the half rounding down)
    first->Step(3);
    EXPECT_TRUE(location.Water().waveRings.rings.empty());
    randomTable.SetValues({0.0f, 0.5f, 0.0f, 0.5f});
    first->Step(3);
    EXPECT_EQ(location.Water().waveRings.rings.size(), 1u);
}

// The ring's direction from where it runs to: end = p + d x 0.9 square, p half-way at t = 0.5.
Vector3 RingDirection(const WaveRing& ring, const Vector3& p, float rectSize) {
    return (ring.end - p) * (1.0f / (0.9f * rectSize));
}

TEST_F(WaveEmitterViewTest, TheRingDirectionBlendsTheTwoEmittersDirections) {
    // RandomInt (1, 9) gives 5 (t = 0.5), RandomFloat (0.01, 0.12) 0.01, the size 23.
    const struct {
        int firstSide, secondSide;
        Vector3 direction;
    } cases[] = {
        {2, 3, {0.70710677f, 0, 0.70710677f}},  // (1, 0, 0) and (0, 0, 1)
        {2, 2, {1, 0, 0}},
        {2, 0, {1, 0, 0}},  // opposite: they cancel half-way, the first's own direction stands
    };
    WaveEmitter* first = Add({-5, 0, 0}, 0);
    WaveEmitter* second = Add({5, 0, 10}, 0);
    first->pNext = second;
    frameClock.frameCount = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstSide << " " << c.secondSide);
        first->SetSide(c.firstSide);
        second->SetSide(c.secondSide);
        location.Water().waveRings.Clear();
        randomTable.SetValues({0.5f, 0.0f, 0.5f});
        first->Step(0);
        ASSERT_EQ(location.Water().waveRings.rings.size(), 1u);
        const WaveRing& ring = location.Water().waveRings.rings[0];
        const Vector3 p{0, 0, 5};
        const Vector3 d = RingDirection(ring, p, location.Grid().RectSizeX());
        EXPECT_NEAR(d.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(d.y, 0.0f, 1e-5f);
        EXPECT_NEAR(d.z, c.direction.z, 1e-5f);
        // The start lies behind p, raised by (0.01 + 0.3) height steps.
        const Vector3 start = p - c.direction * (0.3f * location.Grid().RectSizeX());
        EXPECT_NEAR(ring.start.x, start.x, 1e-4f);
        EXPECT_NEAR(ring.start.z, start.z, 1e-4f);
        EXPECT_NEAR(ring.start.y, 0.31f * location.Grid().HeightStep(), 1e-4f);
        EXPECT_FLOAT_EQ(ring.speed, 23 * WaveRings::kSizeScale);
        EXPECT_FALSE(std::isnan(ring.end.x) || std::isnan(ring.start.x));
    }
}

TEST_F(WaveEmitterViewTest, TheEditorLinesShowTheDirectionAndTheLink) {
    WaveEmitter* first = Add({-20, 0, 0}, 3);
    WaveEmitter* second = Add({20, 0, 0}, 2);
    pDevice->SetRenderState(kRsZEnable, 0);
    pDevice->SetRenderState(kRsLighting, 0);
    // A pixel of the colour near where the world point lands on the screen.
    auto shows = [&](const Vector3& world, uint32_t colour) {
        pDevice->SetWorldMatrix(&identityMatrix);
        Vector3 raised{world.x, world.y + 0.3f * location.Grid().HeightStep(), world.z}, screen;
        WorldToScreen(&raised, &screen);
        const int x = static_cast<int>(std::lround(screen.x)), y = static_cast<int>(std::lround(screen.y));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (devtest::SameRgb(Pixel(x + dx, y + dy), colour & 0xFFFFFF, 8)) return true;
        return false;
    };
    const uint32_t direction = PackColor(1, 0, 1, 1), link = PackColor(0.6f, 0, 0.6f, 1),
                   alone = PackColor(1, 0, 0.5f, 1);

    first->pNext = second;
    first->DrawDebug();
    EXPECT_TRUE(shows({-20, 0, 5}, direction));  // half-way along the 10 units of direction (+z)
    EXPECT_TRUE(shows({10, 0, 0}, link));        // on the way to the next
    EXPECT_FALSE(shows({10, 0, 0}, alone));

    pDevice->Clear(kClearTarget, 0xFF000000, 1, 0);
    second->DrawDebug();  // no next: the direction line only, in its own colour
    EXPECT_TRUE(shows({25, 0, 0}, alone));
    EXPECT_FALSE(shows({0, 0, 0}, link));
}

}  // namespace

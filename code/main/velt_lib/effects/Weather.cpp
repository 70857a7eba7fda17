/*
 * Simulates and draws rain and snow as two fixed rings of particles. Start sets the parameters and
 * the start time; each Update first moves, lands and retires the live particles, then spawns those
 * that have become due at the head slot; Render walks back from the head and writes the live ones
 * to the shared vertex buffer. A vertical velocity of exactly 0 marks a landed particle, whose z
 * velocity then serves as a countdown, so falling particles must keep a nonzero one. Movement is a
 * fixed amount per update, while spawning follows the game clock.
 */
#include "effects/Weather.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"

// UpdateCurrentWeather dereferences these whenever they are set, so they must be null again before
// the object they point to goes away.
Rain* currentRain = nullptr;
Snow* currentSnow = nullptr;

namespace {

// A draw of 0 gives a and a draw of 32767 gives b.
float RandomRange(float a, float b) { return a + static_cast<float>(Rand()) * (b - a) / 32767.0f; }

// The point under the screen centre at the height, and the half-width of the square round it that reaches
// the screen's corner; the area follows the camera.
void SpawnArea(float height, Vector3* centre, float* halfWidth) {
    // Without a device there is no camera to follow, so everything spawns at one point above the
    // origin.
    if (!renderDevice) {
        *centre = {0, height, 0};
        *halfWidth = 0;
        return;
    }
    // The distance from the centre's point to the one under the top left corner becomes the
    // half-width; a pick that yields no finite distance collapses the square to its centre.
    Vector3 m, t;
    PickPlanePoint(&m, renderDevice->width / 2, renderDevice->height / 2, height);
    PickPlanePoint(&t, 0, 0, height);
    *centre = m;
    const float r = (t - m).Length();
    *halfWidth = std::isfinite(r) ? r : 0;
}

// The comparison also turns away NaN. An infinite rate would make the step 1/rate zero, and the
// spawn time would stop advancing.
bool RateIsUsable(float value, const char* what) {
    if (value > 0 && std::isfinite(value)) return true;
    appLog->Printf("%s: a rate of %g never ends its spawning, refused\n", what, static_cast<double>(value));
    return false;
}

// Spawns due since the start; a backlog beyond a ring's worth is dropped, as those would overwrite each other.
template <typename F>
void SpawnDue(double startTime, double& spawned, float rate, int ringSize, F&& spawnOne) {
    const double due = frameClock.gameTime - startTime;  // the same expression marks the dropped backlog
    int made = 0;
    // spawned is a time since the start, not a count. At rate 4 with 0.6 elapsed, particles are
    // made for 0, 0.25 and 0.5, leaving spawned at 0.75; the next one waits until more than 0.75
    // has passed.
    while (spawned < due) {
        if (made == ringSize) {
            spawned = due;
            break;
        }
        spawnOne();
        spawned += 1.0 / rate;
        ++made;
    }
}

}  // namespace

// ---- Rain ----

Rain::Rain() : drops(new RainDrop[kRingSize]) {}

// Leaves the length range, fall direction and colour as they were. The rate goes to 1 rather than
// 0 because the spawn step divides by it.
void Rain::Reset() {
    startTime = spawned = 0;
    spawnHeight = groundHeight = speedMin = speedMax = 0;
    rate = 1.0f;
    liveCount = head = 0;
    for (int i = 0; i < kRingSize; ++i) drops[i].alive = 0;
}

bool Rain::Start(float newRate, float newSpawnHeight, float newGroundHeight, float newSpeedMin, float newSpeedMax,
                 float newLengthMin, float newLengthMax, const Vector3& direction) {
    // Checked before any field is written, so a refused start leaves running rain as it was.
    if (!RateIsUsable(newRate, "RainStart")) return false;
    rate = newRate;
    spawnHeight = newSpawnHeight;
    groundHeight = newGroundHeight;
    speedMin = newSpeedMin;
    speedMax = newSpeedMax;
    lengthMin = newLengthMin;
    lengthMax = newLengthMax;
    fallDirection = direction;
    const float length = direction.Length();
    // The direction is stored at unit length so that speeds and drop lengths apply in full; one
    // too short to normalise falls straight down.
    fallDirection = length > 1e-12f ? direction * (1.0f / length) : Vector3{0, -1, 0};
    startTime = frameClock.gameTime;
    spawned = 0;
    liveCount = head = 0;
    for (int i = 0; i < kRingSize; ++i) drops[i].alive = 0;
    return true;
}

// The spawn time reached so far is kept, so a new rate changes only the spacing of later drops and
// causes no burst.
bool Rain::SetRate(float value) {
    if (!RateIsUsable(value, "RainSetFrequency")) return false;
    rate = value;
    return true;
}

void Rain::Update() {
    // Drops move independently and the alive bytes mark exactly the live ones (cleared at every reset),
    // so a straight pass does what the ring walk would.
    int seen = 0, died = 0;
    const int live = liveCount;
    const float ground = groundHeight;
    RainDrop* ring = drops.get();
    for (int i = 0; i < kRingSize && seen < live; ++i) {
        RainDrop& d = ring[i];
        if (!d.alive) continue;
        ++seen;
        if (d.velocity.y == 0) {  // splashing: the countdown runs out
            // Landing sets z to 2: the next update leaves 1 and the drop stays, the one after
            // reaches 0 and frees the slot.
            d.velocity.z -= 1;
            if (d.velocity.z <= 0) {
                d.alive = 0;
                ++died;
            }
            continue;
        }
        d.position += d.velocity;
        // The drop is put back onto the ground height, since a whole step may have carried it
        // below.
        if (d.position.y < ground) {
            d.position.y = ground;
            d.velocity.y = 0;
            d.velocity.z = 2;
        }
    }
    liveCount -= died;
    Vector3 m;
    float r = -1;  // the area is worked out at the first spawn due: most updates spawn nothing
    // Runs after the movement pass, so a new drop is first drawn at its spawn height and moves
    // from the next update on.
    SpawnDue(startTime, spawned, rate, kRingSize, [&] {
        if (r < 0) SpawnArea(spawnHeight, &m, &r);
        RainDrop& d = drops[head];
        d.alive = 1;
        const float dz = RandomRange(-r, r);
        const float dx = RandomRange(-r, r);
        d.position = {dx + m.x, m.y, dz + m.z};
        d.velocity = fallDirection * RandomRange(speedMin, speedMax);
        // A drop that would not fall would read as a splash: give it the smallest fall.
        if (d.velocity.y == 0) d.velocity.y = -1e-6f;
        d.length = RandomRange(lengthMin, lengthMax);
        head = head == kRingSize - 1 ? 0 : head + 1;
        liveCount = std::min(liveCount + 1, kRingSize);
    });
}

void Rain::Render() {
    if (liveCount == 0 || !renderDevice) return;
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(&identityMatrix);
    int32_t first = 0;
    // Two vertices are reserved for each live drop; the loop's lines < liveCount bound keeps the
    // writes inside that space.
    auto* v = static_cast<Vertex3D*>(
        renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(liveCount * 2)));
    if (!v) return;
    int lines = 0;
    int slot = head;
    for (int n = 0; n < kRingSize && lines < liveCount; ++n) {
        slot = slot == 0 ? kRingSize - 1 : slot - 1;
        const RainDrop& d = drops[slot];
        if (!d.alive) continue;
        Vector3 end;
        uint32_t c = colour;
        // A splash is a short line back against the fall, 2 units long and then 1 as z counts
        // down. Its alpha bits are raised: the default 0x468cb4e6 becomes 0xef8cb4e6.
        if (d.velocity.y == 0) {
            end = d.position - fallDirection * d.velocity.z;
            c |= 0xef000000u;
        } else {
            end = d.position + fallDirection * d.length;
        }
        *v++ = {d.position.x, d.position.y, d.position.z, 0, 0, 1, c, 0, 0};
        *v++ = {end.x, end.y, end.z, 0, 0, 1, c, 0, 0};
        ++lines;
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimLineList, vertexBuffer3D, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(lines * 2));
}

// ---- Snow ----

Snow::Snow() : flakes(new SnowFlake[kRingSize]) {}

Snow::~Snow() {
    if (texture) textureCache.Release(texture);
}

void Snow::Init() {
    // The texture is fetched only once, so repeated calls hold a single reference for the
    // destructor to release.
    if (!texture) texture = textureCache.Get(0, "data\\bitmap\\fx\\particle");
    startTime = spawned = 0;
    spawnHeight = groundHeight = speedMin = speedMax = 0;
    frequency = 1.0f;
    size = 0.5f;
    liveCount = head = 0;
}

bool Snow::Start(float newFrequency, float newSpawnHeight, float newGroundHeight, float newSpeedMin, float newSpeedMax,
                 float newSize) {
    if (!RateIsUsable(newFrequency, "SnowStart")) return false;
    frequency = newFrequency;
    spawnHeight = newSpawnHeight;
    groundHeight = newGroundHeight;
    speedMin = newSpeedMin;
    speedMax = newSpeedMax;
    size = newSize;
    startTime = frameClock.gameTime;
    spawned = 0;
    liveCount = head = 0;
    // Cleared along with liveCount: Update and Render find flakes by these flags and use the count
    // only to stop early.
    for (int i = 0; i < kRingSize; ++i) flakes[i].alive = 0;
    return true;
}

bool Snow::SetFrequency(float value) {
    if (!RateIsUsable(value, "SnowSetFrequency")) return false;
    frequency = value;
    return true;
}

// Walks from the newest flake to the oldest and stops once as many live ones were seen as there
// were at the start; that number is copied first because liveCount drops during the walk.
void Snow::Update() {
    int slot = head, seen = 0;
    const int live = liveCount;
    for (int n = 0; n < kRingSize && seen < live; ++n) {
        slot = slot == 0 ? kRingSize - 1 : slot - 1;
        SnowFlake& f = flakes[slot];
        if (!f.alive) continue;
        ++seen;
        if (f.velocity.y != 0) {
            f.position += f.velocity;
            // Each flake changes course every eighth frame, and adding the slot spreads the
            // changes so that only about an eighth of them turn in one frame. The unsigned sum
            // wraps without undefined behaviour.
            if ((static_cast<unsigned>(frameClock.frameCount) + static_cast<unsigned>(slot)) % 8 == 0) {
                f.velocity.x = RandomRange(-0.3f, 0.3f);
                f.velocity.z = RandomRange(-0.3f, 0.3f);
                const float length = f.velocity.Length();
                // The new sideways drift is scaled together with the fall so the flake keeps its
                // own speed.
                if (length > 0) f.velocity = f.velocity * (f.speed / length);
                if (f.velocity.y == 0) f.velocity.y = -1e-6f;  // still falling
            }
            if (f.position.y < groundHeight) {
                f.position.y = groundHeight;
                f.velocity.y = 0;
                // From 255, falling by 8 an update, 31 updates leave 7 and the 32nd goes below
                // zero and frees the slot, so a flake lies for 32 updates.
                f.velocity.z = 255;
            }
        } else {
            f.velocity.z -= 8;
            if (f.velocity.z <= 0) {
                f.alive = 0;
                --liveCount;
            }
        }
    }
    Vector3 m;
    float r = -1;
    SpawnDue(startTime, spawned, frequency, kRingSize, [&] {
        if (r < 0) SpawnArea(spawnHeight, &m, &r);
        SnowFlake& f = flakes[head];
        f.alive = 1;
        const float dz = RandomRange(-r, r);
        const float dx = RandomRange(-r, r);
        f.position = {dx + m.x, m.y, dz + m.z};
        f.speed = RandomRange(speedMin, speedMax);
        // A speed of 0 would read as a flake already lying, so it gets a tiny fall instead.
        f.velocity = {0, f.speed != 0 ? -f.speed : -1e-6f, 0};
        head = head == kRingSize - 1 ? 0 : head + 1;
        liveCount = std::min(liveCount + 1, kRingSize);
    });
}

void Snow::Render() {
    if (liveCount == 0 || !renderDevice) return;
    renderDevice->SetTexture(0, texture ? texture->texture : 0);
    renderDevice->SetWorldMatrix(&identityMatrix);
    const Matrix4x3& view = renderDevice->view;
    // The first two rows of the view matrix are the camera's right and up axes in world space, so
    // the quads face the viewer. size is a half-extent: 0.5 gives a flake 1 unit wide.
    const Vector3 right = Vector3{view.m[0][0], view.m[0][1], view.m[0][2]} * size;
    const Vector3 up = Vector3{view.m[1][0], view.m[1][1], view.m[1][2]} * size;
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(
        renderDevice->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(liveCount * 6)));
    if (!v) return;
    // Six vertices a flake: the first and last corners are doubled, so the strip passes from one
    // quad to the next through triangles without area.
    static constexpr float kU[6] = {0, 0, 0, 1, 1, 1};
    static constexpr float kV[6] = {0, 0, 1, 0, 1, 1};
    int quads = 0;
    int slot = head;
    for (int n = 0; n < kRingSize && quads < liveCount; ++n) {
        slot = slot == 0 ? kRingSize - 1 : slot - 1;
        const SnowFlake& f = flakes[slot];
        if (!f.alive) continue;
        uint32_t c = 0xffffffffu;
        // A lying flake uses its countdown as alpha: after 16 updates z is 127 and the colour is
        // 0x7fffffff.
        if (f.velocity.y == 0) c = 0x00ffffffu | static_cast<uint32_t>(static_cast<int32_t>(f.velocity.z) & 0xff) << 24;
        const Vector3 p = f.position;
        const Vector3 corners[6] = {p - right + up, p - right + up, p - right - up,
                                    p + right + up, p + right - up, p + right - up};
        for (int k = 0; k < 6; ++k) *v++ = {corners[k].x, corners[k].y, corners[k].z, 0, 0, 1, c, kU[k], kV[k]};
        ++quads;
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->SetRenderState(kRsCullMode, kCullNone);
    renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(quads * 6));
    renderDevice->SetRenderState(kRsCullMode, 2);
    // Culling was switched on the device directly, so the two-sided bit in the state word is
    // cleared to agree with the mode just put back.
    SetRenderStateWord(renderStateWord & ~kStateTwoSided);
}

// Snow goes before rain; both draw from Rand, so swapping them would change the numbers each gets.
void UpdateCurrentWeather() {
    if (currentSnow) currentSnow->Update();
    if (currentRain) currentRain->Update();
}

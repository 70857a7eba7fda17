/*
 * Draws a fire as a column of stacked strips of crossed quads and animates it by flipping frames
 * or by scrolling the middle strip's texture. Load reads the definition, settles the frame times
 * and the box, and builds the quads in local coordinates; Render later copies them strip by strip
 * into the shared vertex buffer. Extra heights have to be set before Load, because the geometry is
 * built there. One ribbon reference and one counter are shared by the fires of the program, and
 * Tick moves that ribbon after the animation has run.
 */
#include "location_objects/terrain_effects/TeWeaponFire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "effects/EffectEntries.h"
#include "foundation/Angles.h"
#include "foundation/DataFile.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Paths.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderStates.h"
#include "location/Location.h"
#include "location_objects/terrain_effects/TeDrawnEffect.h"
#include "objects/ObjectEffects.h"

namespace {

// The Y key's ribbon, shared by every fire strip: remembered by its location and list serial so that an
// effect the list has deleted is never touched (the list owns it).
struct KeyRibbonRef {
    Location* location = nullptr;
    uint32_t serial = 0;
    bool set = false;
};
KeyRibbonRef keyRibbon;
// The ribbon's next z coordinate. A new key press does not reset it, and each loaded fire in the
// ribbon's location adds 1 per tick, so three fires move the ribbon 3 units a tick.
int keyRibbonCounter = 0;

// Looks the ribbon up afresh on each call instead of keeping a pointer. A failed lookup clears the
// reference, so later calls return at once.
ObjectFx* FindKeyRibbon() {
    if (!keyRibbon.set) return nullptr;
    ObjectFx* fx = FindObjectFx(keyRibbon.location, keyRibbon.serial);
    if (!fx) keyRibbon = {};
    return fx;
}

// The ribbon's file is read with a fatal error when missing: a game without it simply gets no ribbon.
bool RibbonFileExists() {
    DataFile file;
    file.Open(TeWeaponFire::kKeyRibbonFile, 'r');
    return file.GetError() == 0;
}

// Splits a key into its base name and strip number: "width" gives 0, "width1" gives 1, "width2"
// gives 2. With another ending, such as "width3", it returns null and leaves *strip alone. The
// returned key serves only as a yes.
const char* StripKey(const char* key, const char* base, int* strip) {
    const size_t n = std::strlen(base);
    if (std::strncmp(key, base, n) != 0) return nullptr;
    if (key[n] == '\0')
        *strip = 0;
    else if (key[n] == '1' && key[n + 1] == '\0')
        *strip = 1;
    else if (key[n] == '2' && key[n + 1] == '\0')
        *strip = 2;
    else
        return nullptr;
    return key;
}

}  // namespace

TeWeaponFire::TeWeaponFire() : TerrainEffect("TE_WEAPONFIRE", kTeClassWeaponFire) {
    updateRate = TeUpdateRate::kPerFrame;
    common.alwaysUpdate = true;
}

bool TeWeaponFire::Load(const char* file) {
    for (int i = 0; i < kStrips; ++i) {
        frames[i].BeginLoad();
        defaultFrameTime[i] = FrameClock::kFixedStepTime;
    }
    // "frameTime" and "frame" are taken and skipped, never read as common keys.
    static constexpr ParconKey<TeWeaponFire> kKeys[] = {
        {"frameRate",
         [](TeWeaponFire& t, ParconCursor& values) {
             // A rate of 25 gives 0.04 seconds a frame; a rate of 0 gives infinity, which holds
             // the current frame. The times are handed to the frames after the whole file is read,
             // so the key may stand anywhere in it.
             for (float& time : t.defaultFrameTime) time = FrameTimeOfRate(values.NextFloat(true, 0));
         }},
        {"moveDown", [](TeWeaponFire& t, ParconCursor& values) { t.moveDown = values.NextFloat(true, 0); }},
        {"moveSide", [](TeWeaponFire& t, ParconCursor& values) { t.moveSide = values.NextFloat(true, 0); }},
        {"randomanim",
         [](TeWeaponFire& t, ParconCursor& values) {
             const bool random = values.NextInt(true, 0) != 0;
             for (TeAnimFrames& f : t.frames) f.randomOrder = random;
         }},
        {"frameTime", [](TeWeaponFire&, ParconCursor&) {}},
        {"frame", [](TeWeaponFire&, ParconCursor&) {}},
    };
    static_assert(ParconKeysUnique(kKeys));
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        int strip = 0;
        if (StripKey(key, "fileNameMask", &strip)) {
            // The frame list knows only the bare key name, so the strip's number is dropped here
            // and the strip's own list is used instead.
            frames[strip].ReadKey("fileNameMask", values, false);
        } else if (StripKey(key, "width", &strip)) {
            width[strip] = static_cast<float>(values.NextInt(true, 0));
        } else if (StripKey(key, "height", &strip)) {
            height[strip] = static_cast<float>(values.NextInt(true, 0));
        } else if (StripKey(key, "divisions", &strip)) {
            // Unsigned in the file format: a negative count is none, and every strip must fit the buffer.
            divisions[strip] = ClampDivisions(values.NextInt(true, 0));
        } else if (!ReadParconKey(kKeys, *this, key, values)) {
            ReadCommonKey(key, values);
        }
    });
    ApplyColours();
    for (int i = 0; i < kStrips; ++i) {
        // Frames added by a mask carry time 0, meaning none given. They take the strip's default
        // here, before EndLoad would turn a remaining 0 into the fixed step.
        for (float& time : frames[i].times)
            if (time == 0.0f) time = defaultFrameTime[i];
        frames[i].EndLoad();
    }
    maxWidth = std::max({width[0], width[1], width[2]});
    SetLocalBox();
    // Half scale: a strip of width 40 reaches 20 world units to each side of the axis, since the
    // width is measured from the axis outward.
    frame.scale = {0.5f, 0.5f, 0.5f};
    // Loading puts the fire at the origin, so a position set before Load is lost and has to be set
    // again afterwards.
    frame.position = position = {0, 0, 0};
    frame.direction = {0, 0, 1};
    frame.up = {0, 1, 0};
    frame.Invalidate();
    BuildStrips();
    size_t total = 0;
    for (int d : divisions) total += static_cast<size_t>(d);
    // Six indices for each quad of all strips together, which is more than enough for one strip;
    // Render refills the array from its start for each strip.
    indices.assign(6 * total, 0);
    return true;
}

std::string TeWeaponFire::GetCreateArgs() const {
    return FormatText("\"%s\" %0.2f %0.2f %0.2f", fileName.c_str(), static_cast<double>(extraHeight[0]),
                      static_cast<double>(extraHeight[1]), static_cast<double>(extraHeight[2]));
}

bool TeWeaponFire::CreateFromArgs(ParconCursor& cursor) {
    const std::string file = cursor.NextString(true, "");
    // Read before Load, because Load builds the strips and the box from these heights.
    for (float& extra : extraHeight) extra = cursor.NextFloat(true, 0);
    Load(file.c_str());
    return true;
}

void TeWeaponFire::SetLocalBox() {
    frame.SetBox({-maxWidth, 0, -maxWidth}, {maxWidth, height[0] + height[1] + height[2] + extraHeight[1], maxWidth});
}

// Stacks the strip on those below it. With heights 10, 20 and 30 and a middle stretch of 20, strip
// 1 spans 10 to 50 and strip 2 starts at 50. Without withUv the resize keeps the old quads, as the
// count is unchanged, and so their texture coordinates survive.
void TeWeaponFire::BuildStrip(int strip, bool withUv) {
    const float base = strip == 0 ? 0 : strip == 1 ? height[0] : height[0] + height[1] + extraHeight[1];
    const float tall = height[strip] + extraHeight[strip];
    const int d = divisions[strip];
    quads[strip].resize(static_cast<size_t>(d));
    for (int k = 0; k < d; ++k) {
        // Half a turn is enough, because each quad extends to both sides of the axis: three
        // divisions stand at 0, 60 and 120 degrees.
        const float a = static_cast<float>(k) * 180.0f / static_cast<float>(d) * 3.14159265f / 180.0f;
        const float c = width[strip] * std::cos(a), s = width[strip] * std::sin(a);
        FireQuad& q = quads[strip][static_cast<size_t>(k)];
        q.corners[0] = {c, base, s};
        q.corners[1] = {-c, base, -s};
        q.corners[2] = {-c, base + tall, -s};
        q.corners[3] = {c, base + tall, s};
        if (withUv) {
            static constexpr float kUv[4][2] = {{0.01f, 0.99f}, {0.99f, 0.99f}, {0.99f, 0.01f}, {0.01f, 0.01f}};
            std::memcpy(q.uv, kUv, sizeof kUv);
        }
    }
}

// When moveDown is not zero, Animate owns these coordinates. Otherwise they are worked out from
// constants, so repeated edits do not add up: a stretch of 80 on a height of 40 gives r = 2 and v
// from 1.98 at the bottom to 0.02 at the top.
void TeWeaponFire::ApplyMiddleV() {
    if (moveDown != 0) return;
    // The texture is stretched over the extra height; a middle strip of no height of its own shows it once.
    const float r = height[1] != 0 ? extraHeight[1] / height[1] : 1.0f;
    for (FireQuad& q : quads[1]) {
        q.uv[0][1] = q.uv[1][1] = 0.99f * r;
        q.uv[2][1] = q.uv[3][1] = 0.01f * r;
    }
}

void TeWeaponFire::BuildStrips() {
    for (int i = 0; i < kStrips; ++i) BuildStrip(i, true);
    ApplyMiddleV();
}

void TeWeaponFire::RebuildUpperStrips() {
    // The texture coordinates stay: only the corners follow the new height.
    BuildStrip(1, false);
    // The top strip keeps its size, but its base rests on the stretched middle strip and would
    // otherwise leave a gap or overlap.
    BuildStrip(2, false);
    ApplyMiddleV();
    SetLocalBox();
    frame.Invalidate();
}

// Bit 8 selects the y axis, and grow wins when bits 1 and 2 are both set. Flags 9 add 20; flags 10
// take 20 off, so a stretch of 10 ends at 0. The frame's scale is not touched.
void TeWeaponFire::EditScale(int flags) {
    if ((flags & 1) && (flags & 8))
        extraHeight[1] += kHeightStep;
    else if (!(flags & 1) && (flags & 2) && (flags & 8))
        extraHeight[1] = std::max(0.0f, extraHeight[1] - kHeightStep);
    RebuildUpperStrips();
}

void TeWeaponFire::Animate(float /*dt*/) {
    if (moveDown == 0) {
        // A fixed step per call, whatever the frame took.
        for (TeAnimFrames& f : frames)
            if (f.Count() > 1) f.Advance(FrameClock::kFixedStepTime);
    } else {
        // Taken from the absolute game time, so no rounding error builds up. With moveDown 0.5 at
        // time 2, v runs from 1.99 to 1.01; the span stays 0.98. Frames do not flip in this mode.
        const auto t = static_cast<float>(frameClock.gameTime);
        for (FireQuad& q : quads[1]) {
            q.uv[0][1] = q.uv[1][1] = moveDown * t + 0.99f;
            q.uv[2][1] = q.uv[3][1] = moveDown * t + 0.01f;
        }
    }
    // The ribbon is a developer's tool: in play the key must not pile up effects nobody deletes.
    if (EditorOn() && FrameInputOf(Owner()).KeyStruck(kKeyRibbonKey)) SpawnKeyRibbon();
}

void TeWeaponFire::SpawnKeyRibbon() {
    Location* where = Owner();
    // The ribbon joins the current location's effect list.
    if (!where || where != CurrentLocation() || !RibbonFileExists()) return;
    const Vector3 at = GetPosition();
    ObjectFx* fx = SpawnObjectFx(kKeyRibbonFile, at, at + Vector3{0, 0, 1});
    if (!fx) return;
    fx->SetAutoDelete(false);
    // The serial that later lookups need is obtained through the saved record.
    SavedEffectRecord record;
    fx->FillSaved(&record);
    // Replaces an earlier reference, so only the latest ribbon is moved from now on.
    keyRibbon = {where, record.serial, true};
}

void TeWeaponFire::MoveKeyRibbon() {
    // Only the ribbon of this location: another location's list may be gone.
    if (!keyRibbon.set || keyRibbon.location != Owner()) return;
    ObjectFx* fx = FindKeyRibbon();
    if (!fx) return;
    fx->SetDirection({0, 0, 1});
    // A world position that ignores where the fire stands: the ribbon leaves the spot where it was
    // started and goes to z = 0, 1, 2 and so on at height 10.
    fx->SetPosition({0, 10, static_cast<float>(keyRibbonCounter++)});
}

void TeWeaponFire::Tick() {
    // The base call may run Animate and start a ribbon, which is then moved within the same tick.
    TerrainEffect::Tick();
    if (loadedDefinition) MoveKeyRibbon();
}

ObjectFx* TeWeaponFire::KeyRibbon() { return FindKeyRibbon(); }

void TeWeaponFire::ForgetKeyRibbon() {
    // Drops only the reference; the effect itself is not deleted.
    keyRibbon = {};
    keyRibbonCounter = 0;
}

int TeWeaponFire::KeyRibbonCounter() { return keyRibbonCounter; }

bool TeWeaponFire::RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance,
                           const void* /*skip*/) {
    if (!loadedDefinition) return false;
    Vector3 corners[8];
    // The box is tested in world space, so scale and direction count. The nearest face is found
    // first, and only then is it compared with the caller's best distance.
    TransformBoxCorners(frame.boxMin, frame.boxMax, frame.GetWorldMatrix(), corners);
    Vector3 point;
    float nearest = 10000000.0f;
    if (NearestBoxHit(start, end, corners, &point, &nearest) == 0) return false;
    return TakeNearerHit(start, point, hit, distance);
}

void TeWeaponFire::FillStrip(int strip, Vertex3D* out, const uint32_t colours[4]) const {
    // Corner k takes colour 3 - k: left bottom, right bottom, right top, left top.
    for (const FireQuad& q : quads[strip])
        for (int c = 0; c < 4; ++c)
            *out++ = {q.corners[c].x, q.corners[c].y, q.corners[c].z, 0, 0, 0, colours[3 - c], q.uv[c][0], q.uv[c][1]};
}

void TeWeaponFire::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition || hidden) return;
    if (!TeDrawsInPass(transparent, pass)) return;
    uint32_t colours[4];
    // A non-zero tint replaces all four corner colours, its alpha included; 0 means no tint.
    for (int i = 0; i < 4; ++i) colours[i] = tint != 0 ? tint : common.litColours[i];
    SetTwoSidedCulling(true);
    for (int strip = 0; strip < kStrips; ++strip) {
        const auto d = static_cast<uint32_t>(quads[strip].size());
        if (d == 0) continue;
        // An empty frame list has no texture to bind: the strip is drawn without one.
        if (!frames[strip].Bind()) LogNoFramesOnce(GetClassName(), fileName);
        renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 4 * d));
        if (!v) continue;  // a refused lock skips the strip this frame
        FillStrip(strip, v, colours);
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        for (uint32_t k = 0; k < d; ++k) {
            // Indices count from the strip's own first vertex, whose place in the buffer is passed
            // to the draw call. The quad k = 1 gives b = 4 and the triangles 6, 5, 4 and 7, 6, 4.
            const auto b = static_cast<uint16_t>(4 * k);
            const uint16_t quad[6] = {static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), b,
                                      static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2), b};
            std::copy(std::begin(quad), std::end(quad), indices.begin() + 6 * k);
        }
        renderDevice->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 4 * d,
                                           indices.data(), 6 * d);
    }
}

void TeWeaponFire::CopyClassBody(const TerrainEffect& other) {
    TerrainEffect::CopyClassBody(other);
    // Valid because the base calls this only for a new object of the same class or after checking
    // the class bit.
    const auto& source = static_cast<const TeWeaponFire&>(other);
    for (int i = 0; i < kStrips; ++i) {
        quads[i] = source.quads[i];
        // Both fires use one counted texture set, while the frame times and the playing position
        // are separate for each.
        frames[i].ShareFrom(source.frames[i]);
        // The current frames start over.
        frames[i].current = 0;
        width[i] = source.width[i];
        height[i] = source.height[i];
        divisions[i] = source.divisions[i];
        extraHeight[i] = source.extraHeight[i];
        defaultFrameTime[i] = source.defaultFrameTime[i];
    }
    moveDown = source.moveDown;
    moveSide = source.moveSide;
    maxWidth = source.maxWidth;
    // Only the size matters, since Render writes the indices before each draw.
    indices.assign(source.indices.size(), 0);
}

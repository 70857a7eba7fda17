/*
 * Runs a single textured quad whose frames, size, colour, spin and texture scroll can change over
 * its life. Load reads the settings and derives the test box, Clone hands them to a new instance,
 * Start or Resume places it, and Advance moves it on until its life is used up. Testing and
 * drawing share a world matrix that GetMatrix rebuilds only while matrixValid is 0, so whatever
 * changes position or direction must clear that flag. The modes rank verticalBillboard, billboard,
 * flat, then the quad turned along direction, in both Load and DrawQuad.
 */
#include "effects/FxAnim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"

namespace {

struct AnimKey {
    const char* name;
    void (*read)(FxAnim& fx, ParconCursor& values);
};

// A life that is no number would never be reached: it counts as none.
float FiniteOrZero(float value) { return std::isnan(value) ? 0.0f : value; }

bool Flag(ParconCursor& values) { return values.NextInt(true, 0) != 0; }

uint32_t ReadColor(ParconCursor& values) {
    // Declared one after another so that the values are read in the order r, g, b, a; as arguments
    // of one call their order would be unspecified.
    const float r = values.NextFloat(true, 0), g = values.NextFloat(true, 0), b = values.NextFloat(true, 0),
                a = values.NextFloat(true, 0);
    return PackColor(r, g, b, a);
}

// The keys of the file beyond the sound and frame keys, one row a key.
const AnimKey kAnimKeys[] = {
    {"width", [](FxAnim& fx, ParconCursor& v) { fx.width = v.NextInt(true, 0); }},
    {"height", [](FxAnim& fx, ParconCursor& v) { fx.height = v.NextInt(true, 0); }},
    {"lifeTime", [](FxAnim& fx, ParconCursor& v) { fx.lifeTime = FiniteOrZero(v.NextFloat(true, 0)); }},
    {"moveDown", [](FxAnim& fx, ParconCursor& v) { fx.moveDown = v.NextFloat(true, 0); }},
    {"moveSide", [](FxAnim& fx, ParconCursor& v) { fx.moveSide = v.NextFloat(true, 0); }},
    {"sourceSize", [](FxAnim& fx, ParconCursor& v) { fx.sourceSize = v.NextFloat(true, 0); }},
    {"destSize", [](FxAnim& fx, ParconCursor& v) { fx.destSize = v.NextFloat(true, 0); }},
    {"transparent", [](FxAnim& fx, ParconCursor& v) { fx.transparent = Flag(v); }},
    {"alwaysUpdate", [](FxAnim& fx, ParconCursor& v) { fx.alwaysUpdate = Flag(v); }},
    {"billboard", [](FxAnim& fx, ParconCursor& v) { fx.billboard = Flag(v); }},
    {"rotate", [](FxAnim& fx, ParconCursor& v) { fx.rotate = v.NextFloat(true, 0); }},
    {"twosided", [](FxAnim& fx, ParconCursor& v) { fx.twoSided = Flag(v); }},
    {"verticalBillboard", [](FxAnim& fx, ParconCursor& v) { fx.verticalBillboard = Flag(v); }},
    {"flat", [](FxAnim& fx, ParconCursor& v) { fx.flat = Flag(v); }},
    {"globalLifeTime",
     [](FxAnim& fx, ParconCursor& v) {
         fx.globalLifeTime = v.NextFloat(true, 0);
         fx.hasGlobalLifeTime = 1;
     }},
    {"dontChangePos", [](FxAnim& fx, ParconCursor& v) { fx.dontChangePos = Flag(v); }},
    {"immortal", [](FxAnim& fx, ParconCursor&) { fx.MakeImmortal(); }},
    {"color", [](FxAnim& fx, ParconCursor& v) { std::fill_n(fx.cornerColors, 4, ReadColor(v)); }},
    {"colorLeftTop", [](FxAnim& fx, ParconCursor& v) { fx.cornerColors[0] = ReadColor(v); }},
    {"colorRightTop", [](FxAnim& fx, ParconCursor& v) { fx.cornerColors[1] = ReadColor(v); }},
    {"colorRightBottom", [](FxAnim& fx, ParconCursor& v) { fx.cornerColors[2] = ReadColor(v); }},
    {"colorLeftBottom", [](FxAnim& fx, ParconCursor& v) { fx.cornerColors[3] = ReadColor(v); }},
    {"alphaBlendable", [](FxAnim& fx, ParconCursor& v) { fx.alphaBlendable = v.NextFloat(true, 0); }},
    {"moveWithModel", [](FxAnim& fx, ParconCursor& v) { fx.moveWithModel = Flag(v); }},
};

}  // namespace

// Elapsed time, spin angle and scroll are not copied, so the clone begins its life anew. A setting
// added to Load needs a line here too, or clones lose it.
FxAnim* FxAnim::Clone() const {
    auto* copy = new FxAnim;
    copy->CopyFx(*this);
    copy->lifeTime = lifeTime;
    copy->width = width;
    copy->height = height;
    copy->sourceSize = sourceSize;
    copy->destSize = destSize;
    copy->direction = direction;
    copy->position = position;
    copy->boxMin = boxMin;
    copy->boxMax = boxMax;
    copy->halfWidth = halfWidth;
    copy->quadHeight = quadHeight;
    copy->transparent = transparent;
    copy->frames.CopyFrom(frames);
    std::copy_n(cornerColors, 4, copy->cornerColors);
    copy->moveDown = moveDown;
    copy->moveSide = moveSide;
    copy->rotate = rotate;
    copy->alwaysUpdate = alwaysUpdate;
    copy->billboard = billboard;
    copy->twoSided = twoSided;
    copy->flat = flat;
    copy->verticalBillboard = verticalBillboard;
    copy->globalLifeTime = globalLifeTime;
    copy->hasGlobalLifeTime = hasGlobalLifeTime;
    copy->dontChangePos = dontChangePos;
    copy->alphaBlendable = alphaBlendable;
    copy->sound.CopyFrom(sound);
    return copy;
}

void FxAnim::Load(const char* fileName) {
    SetName(fileName);
    frames.BeginLoad();
    // Set before parsing, so a file without colour keys draws in opaque white.
    std::fill_n(cornerColors, 4, PackColor(1, 1, 1, 1));
    Parcon parcon;
    parcon.Parse(fileName, true);
    for (int i = 1; parcon.root && i < parcon.root->Count(); ++i) {
        const ParconList* list = (*parcon.root)[i].list;
        // A list is offered to the sound first, then to the frames, and only what both refuse is
        // looked up in the table; a key found nowhere is passed over.
        if (!list || sound.LoadKey(list)) continue;
        ParconCursor values(list);
        const char* key = values.ListName();
        if (!key || frames.ReadKey(key, values)) continue;
        for (const AnimKey& row : kAnimKeys)
            if (std::strcmp(row.name, key) == 0) {
                row.read(*this, values);
                break;
            }
    }
    frames.EndLoad();
    // Worked out after the loop because size and mode keys may come in any order. The halves are
    // integer divisions, so a width of 5 gives 2.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float w2 = static_cast<float>(width / 2), h2 = static_cast<float>(height / 2);
    if (verticalBillboard) {
        boxMin = {-w2, -w2, 0};
        boxMax = {w2, w2, h};
    } else if (billboard) {
        boxMin = {-w2, -w2, -h2};
        boxMax = {w2, w2, h2};
    } else if (flat) {
        boxMin = {-w, -w, 0};
        boxMax = {w, w, 4};
    } else {
        boxMin = {-w2, 0, 0};
        boxMax = {w2, 0, h};
    }
    position = {};
    direction = {0, 0, 1};
    matrixValid = 0;
    halfWidth = w2;
    quadHeight = h;
}

bool FxAnim::Advance() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    if (hasGlobalLifeTime) globalLifeTime -= dt;
    // Tested before time is added: the step that crosses lifeTime still answers true, and a later
    // call ends the effect. With lifeTime 2 and a global life of 5 the quad plays for 2 seconds,
    // then stands unchanged until the global count falls below 0. With elapsed at 0, a lifeTime of
    // 0 is caught here, before the division below.
    if (elapsed >= lifeTime) {
        if (hasGlobalLifeTime && globalLifeTime >= 0) return true;
        running = 0;
        return false;
    }
    elapsed += dt;
    // The last step can overshoot: lifeTime 1 with steps of 0.75 reaches t = 1.5, and a size ramp
    // from 10 to 20 then gives 25.
    const float t = elapsed / lifeTime;
    SizeAt(t);
    if (alphaBlendable != 0) {
        // With alphaBlendable 2, t = 0.25 gives 0.5 and everything from t = 0.5 on gives 1. Each
        // step starts from the colour the last one left, so the changes add up.
        const float f = std::clamp(t * alphaBlendable, 0.0f, 1.0f);
        for (uint32_t& color : cornerColors) color = MoveColorToward(color, 0x00FFFFFF, f);
    }
    UpdateAnimation(dt);
    // Reached with this true on one step alone, since later calls return above, so the end sound
    // is asked for once.
    if (elapsed >= lifeTime) sound.PlayEnd(GetPosition());
    return true;
}

// A destSize of 0 means no ramp and keeps the width and height of the file. Otherwise both take
// one value, cut to a whole number: 10 to 30 at t = 0.5 gives 20.
void FxAnim::SizeAt(float t) {
    if (destSize == 0) return;
    // Sizes from data: a ramp that leaves the range of a size stops at its edge.
    const float size = sourceSize + (destSize - sourceSize) * t;
    height = std::isfinite(size) ? static_cast<int32_t>(std::clamp(size, -1e6f, 1e6f)) : 0;
    width = height;
}

// The angle shows only in billboard mode, and the scroll only on the quad turned along direction.
void FxAnim::UpdateAnimation(float dt) {
    frames.Step(dt);
    if (rotate != 0) angle += rotate * dt;
    if (moveSide != 0) uScroll += moveSide * dt;
    if (moveDown != 0) vScroll += moveDown * dt;
}

void FxAnim::SetPosition(const Vector3& at) {
    if (!dontChangePos) position = at;
    matrixValid = 0;
    sound.Update(position);
    frames.StepSequenced();
}

void FxAnim::SetDirection(const Vector3& d) {
    direction = d;
    matrixValid = 0;
}

bool FxAnim::Resume(const SavedEffectRecord& record, Location* where) {
    SetLocation(where);
    position = record.position;
    matrixValid = 0;
    sound.Start(position);
    running = 1;
    if (hasGlobalLifeTime) globalLifeTime -= record.time;
    // Only the life left follows the saved age: the flip-book, the spin and the scroll start over, and the
    // size ramp takes its value at the next advance.
    elapsed += record.time;
    return true;
}

void FxAnim::Start(const Vector3& at, const Vector3& /*d*/, Location* where) {
    SetLocation(where);
    position = at;
    matrixValid = 0;
    sound.Start(position);
    running = 1;
}

void FxAnim::MakeImmortal() {
    immortal = 1;
    // Where the global life is counted, this value stays put: floats near 1e9 are 64 apart, so
    // taking off a frame time rounds back to the same number.
    globalLifeTime = 1e9f;
}

bool FxAnim::Finish() {
    // A count below 0 lets Advance stop at the end of the current lifeTime, not at once.
    globalLifeTime = -1;
    return true;
}

const Matrix4x3& FxAnim::GetMatrix() {
    if (matrixValid) return worldMatrix;
    Vector3 d = direction;
    // The negated test also catches NaN. For (0, 0, 1) the side comes out as x and the height
    // along y; for the vertical (0, 1, 0) the side is x and the height stands along -z.
    if (!(d.Length() > 1e-6f) || !std::isfinite(d.Length())) d = {0, 0, 1};
    d.Normalize();
    // A direction along the vertical has no side across it from the up axis: x stands in.
    Vector3 s = Cross(Vector3{0, 1, 0}, d);
    if (!(s.Length() > 1e-6f)) s = Cross(Vector3{1, 0, 0}, d).Length() > 1e-6f ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
    s.Normalize();
    // The quad's height (local z) stands along the up axis across the direction.
    worldMatrix = QuarterTurnedFrame(s, Cross(d, s), d, position);
    matrixValid = 1;
    return worldMatrix;
}

bool FxAnim::IsVisible() {
    if (!renderDevice) return false;
    // The mode's box under the quad's own matrix: a quad turned across the view is tested as it stands,
    // not by the larger box round it in world axes.
    renderDevice->SetWorldMatrix(&GetMatrix());
    if (renderDevice->TestBox(&boxMin, &boxMax, 0) == 0) return false;
    ScreenRect rect;
    BoxScreenRect(&boxMin, &boxMax, &rect);
    screenRect[0] = rect.left;
    screenRect[1] = rect.top;
    screenRect[2] = rect.right;
    screenRect[3] = rect.bottom;
    return true;
}

void FxAnim::DrawBounds() {
    if (!renderDevice) return;
    renderDevice->SetWorldMatrix(&GetMatrix());
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&boxMin, &boxMax, 0xFFFFFFFF);
}

void FxAnim::Render(int pass, uint32_t tint) {
    uint32_t colors[4];
    // A tint of 0 means no tint; any other value replaces all four corners.
    for (int i = 0; i < 4; ++i) colors[i] = tint != 0 ? tint : cornerColors[i];
    if (pass != 1 || !renderDevice) return;
    SetTwoSidedCulling(twoSided);
    if (!frames.Shows()) return;
    DrawQuad(colors);
}

void FxAnim::DrawQuad(const uint32_t colors[4]) {
    frames.Bind();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (verticalBillboard) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        DrawUprightQuad(&position, w, h, colors, nullptr);
        renderDevice->SetWorldMatrix(&GetMatrix());
    } else if (billboard) {
        // One colour serves the whole picture here, that of the left top corner.
        DrawRotatedBillboard(&position, w, h, angle, colors[0], nullptr);
    } else if (flat) {
        renderDevice->SetWorldMatrix(&identityMatrix);
        const Vector3& p = position;
        const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        DrawQuadColorsUv({p.x - w, p.y, p.z - h}, {p.x - w, p.y, p.z + h}, {p.x + w, p.y, p.z + h},
                         {p.x + w, p.y, p.z - h}, colors, uv);
    } else {
        renderDevice->SetWorldMatrix(&GetMatrix());
        int32_t first = 0;
        auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 4));
        if (!v) return;
        const float hw = halfWidth, hq = quadHeight, u = uScroll, t = vScroll;
        // Strip order, bottom then top of each side. Colours are stored as left top, right top,
        // right bottom, left bottom, hence the indexes 3, 0, 2, 1. Without scroll the coordinates
        // stop 0.01 short of the texture's edges.
        v[0] = {-hw, 0, 0, 0, 0, 1, colors[3], 0.99f + u, 0.99f + t};
        v[1] = {-hw, 0, hq, 0, 0, 1, colors[0], 0.99f + u, 0.01f + t};
        v[2] = {hw, 0, 0, 0, 0, 1, colors[2], 0.01f + u, 0.99f + t};
        v[3] = {hw, 0, hq, 0, 0, 1, colors[1], 0.01f + u, 0.01f + t};
        renderDevice->UnlockVertexBuffer(vertexBuffer3D);
        renderDevice->DrawPrimitive(kPrimTriangleStrip, vertexBuffer3D, static_cast<uint32_t>(first), 4);
    }
}

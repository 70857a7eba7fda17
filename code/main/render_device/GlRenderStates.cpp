// Render states, texture-stage states, lights and material of the OpenGL render device.
#include <algorithm>
#include <cstring>

#include "render_device/GlRenderDevice.h"

namespace render_gl {

namespace {

// Reads the 32 bits of a render state as a float without converting the number: 0x3F800000 gives
// 1.0f, where a cast would give about a billion. The copy through memcpy avoids the undefined
// behaviour of reading a uint32_t through a float pointer.
float StateFloat(uint32_t value) {
    float f;
    std::memcpy(&f, &value, sizeof f);
    return f;
}

// Inverse of StateFloat, so that float-valued states such as the fog end can sit in the same
// uint32_t array as the rest.
uint32_t FloatState(float f) {
    uint32_t value;
    std::memcpy(&value, &f, sizeof value);
    return value;
}

// Alpha is the top byte of the packed colour but the last float, as GL takes RGBA: 0x80FF0000
// gives {1, 0, 0, 0.502}. The alpha shift needs no mask because the value is unsigned.
void ArgbToFloats(uint32_t argb, float out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

// The table is indexed by the device's compare value, so the order of its entries matters. Entry
// 0, which a cleared state holds, and values of 9 and above both come out as GL_ALWAYS.
GLenum CompareToGl(uint32_t func) {
    static const GLenum kMap[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? kMap[func] : GL_ALWAYS;
}

// The two "both" factors have no case here, since they set source and destination together;
// ApplyBlend handles them before it gets this far. An unknown factor becomes GL_ONE.
GLenum BlendToGl(uint32_t factor) {
    switch (factor) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

// Indexed by the device's operation value like the table in CompareToGl; 0 and values out of range
// leave the stencil buffer's content as it is.
GLenum StencilOpToGl(uint32_t op) {
    static const GLenum kMap[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? kMap[op] : GL_KEEP;
}

void SetCapability(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

}  // namespace

// Fills the shadow copies first and then pushes them to GL whole, so that both sides agree
// afterwards. SetRenderState relies on that agreement when it skips values that have not changed.
// Needs a current GL context, which it does not check.
void GlRenderDevice::ResetStates() {
    rs.fill(0);
    // Without depth bits the shadow state says off as well, matching the test ApplyDepth makes.
    rs[kRsZEnable] = depthBits > 0 ? 1 : 0;
    rs[kRsFillMode] = kFillSolid;
    rs[kRsShadeMode] = kShadeGouraud;
    rs[kRsZWriteEnable] = 1;
    rs[kRsLastPixel] = 1;
    rs[kRsSrcBlend] = kBlendOne;
    rs[kRsDestBlend] = kBlendZero;
    rs[kRsCullMode] = kCullCounterClockwise;
    rs[kRsZFunc] = kCmpLessEqual;
    rs[kRsAlphaFunc] = kCmpAlways;
    // Fog distances and density are stored as float bits; ApplyFog turns them back with
    // StateFloat.
    rs[kRsFogEnd] = FloatState(1.0f);
    rs[kRsFogDensity] = FloatState(1.0f);
    rs[kRsStencilFail] = rs[kRsStencilZFail] = rs[kRsStencilPass] = kStencilKeep;
    rs[kRsStencilFunc] = kCmpAlways;
    rs[kRsStencilMask] = rs[kRsStencilWriteMask] = 0xFFFFFFFFu;
    rs[kRsTextureFactor] = 0xFFFFFFFFu;
    rs[kRsLighting] = 0;  // unlit until the engine asks: its overlays and GUI draw with vertex colours
    rs[kRsColorVertex] = 1;
    rs[kRsLocalViewer] = 1;
    rs[kRsDiffuseMaterialSource] = kMaterialSourceColor1;
    rs[kRsSpecularMaterialSource] = kMaterialSourceColor2;

    for (uint32_t s = 0; s < kNumStages; ++s) {
        StageState& stage = stages[s];
        stage.value.fill(0);
        stage.texture = 0;
        // Stage 0 multiplies the texture with the incoming colour and takes its alpha from the
        // texture alone. The other stages start disabled, and one disabled stage also shuts off
        // those after it (see ApplyStage).
        stage.value[kTssColorOp] = s == 0 ? kTopModulate : kTopDisable;
        stage.value[kTssColorArg1] = kTaTexture;
        stage.value[kTssColorArg2] = kTaCurrent;
        stage.value[kTssAlphaOp] = s == 0 ? kTopSelectArg1 : kTopDisable;
        stage.value[kTssAlphaArg1] = kTaTexture;
        stage.value[kTssAlphaArg2] = kTaCurrent;
        stage.value[kTssTexCoordIndex] = s;
        stage.value[kTssAddress] = stage.value[kTssAddressU] = stage.value[kTssAddressV] = kAddressWrap;
        stage.value[kTssMagFilter] = stage.value[kTssMinFilter] = kFilterPoint;
        stage.value[kTssMipFilter] = kMipNone;
        stage.value[kTssMaxAnisotropy] = 1;
    }
    material = DeviceMaterial{};
    material.diffuse = {1, 1, 1, 1};
    material.ambient = {1, 1, 1, 1};
    lights.clear();
    // Clearing the map does not touch GL's own light slots; they are switched off below, and the
    // flag makes the next upload start from the empty map.
    lightsDirty = true;

    // Rows of pixel data are taken as tightly packed. With GL's default of 4, a 3-byte-per-pixel
    // image 5 pixels wide would be read as 16 bytes a row instead of 15.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Keeps the specular part of the lighting apart until after texturing, so that highlights are
    // not darkened by the texture.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glFrontFace(GL_CCW);
    if (gl.ProvokingVertex) gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex
    for (int i = 0; i < numGlLights; ++i) glDisable(GL_LIGHT0 + i);
    // Calls ApplyRenderState directly, because SetRenderState would find each value already stored
    // in rs and send nothing. Lighting and fog are both 0 at this point, so the pretransformedMode
    // left from earlier drawing, cleared further down, does not affect the result.
    for (uint32_t state = 0; state < kRsMax; ++state) ApplyRenderState(state, rs[state]);
    ApplyBlend();
    ApplyStencil();
    ApplyFog();
    ApplyColorMaterial();
    // Has to be called by itself: ApplyColorMaterial returns early when the tracked property is
    // unchanged, and the new material would then not reach GL.
    ApplyMaterial();
    for (uint32_t s = 0; s < kNumStages; ++s) ApplyStage(s);

    viewport = Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    world = view = Matrix4x3::Identity();
    // The identity just stored in world is therefore not what GL would be using; the dirty flags
    // make the derived matrices be worked out again.
    worldGlFromWorld = false;  // GL keeps the world matrix it had
    frustumDirty = worldToCameraDirty = cameraToWorldDirty = true;
    Vector3 eye{0, 0, 1};
    SetProjection(false, -1, -1, 1, 1, 0, -1000, &eye);
    SetViewport(&viewport);
    pretransformedMode = false;
    matricesDirty = true;
    arraysValid = false;
}

// Out-of-range states, and calls made without a GL context, are dropped and not remembered. The
// value goes into rs before it is applied, because most of the Apply helpers read rs and not the
// argument.
void GlRenderDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= kRsMax || !glContext) return;
    if (rs[state] == value) return;
    rs[state] = value;
    ApplyRenderState(state, value);
}

// Sends one state to GL. States that GL sets through a shared call (depth, blend, stencil, fog,
// alpha test) are sent as a group from rs, so changing one of them resends its neighbours too.
void GlRenderDevice::ApplyRenderState(uint32_t state, uint32_t value) {
    switch (state) {
    case kRsZEnable:
    case kRsZWriteEnable:
    case kRsZFunc: ApplyDepth(); break;
    // Multisampling is turned on just when the state asks for it and a multisampled frame exists.
    case kRsAntialias: SetCapability(GL_MULTISAMPLE, value != 0 && msaa.frame != 0); break;
    case kRsFillMode:
        glPolygonMode(GL_FRONT_AND_BACK, value == kFillPoint ? GL_POINT : value == kFillWireframe ? GL_LINE : GL_FILL);
        break;
    case kRsShadeMode: glShadeModel(value == kShadeFlat ? GL_FLAT : GL_SMOOTH); break;
    case kRsAlphaTestEnable: SetCapability(GL_ALPHA_TEST, value != 0); break;
    case kRsAlphaRef:
    case kRsAlphaFunc:
        // The reference is an 8-bit value, so higher bits are cut off: 0x180 counts as 0x80 and is
        // sent as 128/255, about 0.502.
        glAlphaFunc(CompareToGl(rs[kRsAlphaFunc]), static_cast<float>(rs[kRsAlphaRef] & 0xFF) / 255.0f);
        break;
    case kRsSrcBlend:
    case kRsDestBlend:
    case kRsAlphaBlendEnable: ApplyBlend(); break;
    case kRsCullMode:
        // The picture is the same in both conventions, so a face clockwise on the screen is clockwise
        // for GL too: culling clockwise faces makes counter-clockwise ones the front.
        if (value == kCullClockwise || value == kCullCounterClockwise) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(value == kCullClockwise ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        break;
    case kRsDitherEnable: SetCapability(GL_DITHER, value != 0); break;
    case kRsFogEnable:
    case kRsFogColor:
    case kRsFogTableMode:
    case kRsFogStart:
    case kRsFogEnd:
    case kRsFogDensity:
    case kRsFogVertexMode:
    case kRsRangeFogEnable: ApplyFog(); break;
    case kRsSpecularEnable: ApplyMaterial(); break;
    case kRsZBias:
        SetCapability(GL_POLYGON_OFFSET_FILL, value != 0);
        // Negative offsets pull the polygon towards the viewer, so a higher bias wins over a
        // coplanar surface: a value of 2 sends factor -2 and units -2. The offset applies to
        // filled polygons, not to the line and point fill modes.
        glPolygonOffset(-static_cast<float>(value), -static_cast<float>(value));
        break;
    case kRsStencilEnable:
    case kRsStencilFail:
    case kRsStencilZFail:
    case kRsStencilPass:
    case kRsStencilFunc:
    case kRsStencilRef:
    case kRsStencilMask:
    case kRsStencilWriteMask: ApplyStencil(); break;
    case kRsTextureFactor: {
        float color[4];
        ArgbToFloats(value, color);
        // GL keeps the environment colour per texture unit while the device has a single factor,
        // so each unit gets a copy. Unit 0 is made active again afterwards, as the other methods
        // here that switch units also do.
        for (int unit = 0; unit < kNumStages; ++unit) {
            gl.ActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
        }
        gl.ActiveTexture(GL_TEXTURE0);
        break;
    }
    case kRsLighting:
        // Screen-space vertices are already coloured, so lighting stays off for them whatever the
        // state says. ApplyColorMaterial follows because its choice depends on lighting too.
        SetCapability(GL_LIGHTING, value != 0 && !pretransformedMode);
        ApplyColorMaterial();
        matricesDirty = true;  // lights are sent with the matrices
        break;
    case kRsAmbient: {
        float color[4];
        ArgbToFloats(value, color);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
        break;
    }
    case kRsLocalViewer: glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, value ? GL_TRUE : GL_FALSE); break;
    case kRsNormalizeNormals: SetCapability(GL_NORMALIZE, value != 0); break;
    case kRsColorVertex:
    case kRsDiffuseMaterialSource:
    case kRsSpecularMaterialSource:
    case kRsAmbientMaterialSource:
    case kRsEmissiveMaterialSource: ApplyColorMaterial(); break;
    default: break;  // kept, no GL counterpart (antialias, last pixel, ...)
    }
}

// A depth test that passes everywhere and writes nothing is the same as none (a stencil test sees every
// fragment pass it either way), and a rasterizer skips the depth buffer only when the test is off: the 2-D
// overlays draw that way over the scene.
void GlRenderDevice::ApplyDepth() {
    // With writes on, the test must stay enabled even for a function that passes everywhere,
    // because GL does not update the depth buffer while the test is off. So GL_ALWAYS with writes
    // keeps the test, and GL_ALWAYS without writes drops it.
    const bool writes = rs[kRsZWriteEnable] != 0;
    const GLenum func = CompareToGl(rs[kRsZFunc]);
    SetCapability(GL_DEPTH_TEST, rs[kRsZEnable] != 0 && depthBits > 0 && (writes || func != GL_ALWAYS));
    glDepthMask(writes ? GL_TRUE : GL_FALSE);
    glDepthFunc(func);
}

void GlRenderDevice::ApplyBlend() {
    SetCapability(GL_BLEND, rs[kRsAlphaBlendEnable] != 0);
    // In the two "both" modes the source state fixes both factors and the destination state is
    // ignored.
    uint32_t src = rs[kRsSrcBlend], dst = rs[kRsDestBlend];
    if (src == kBlendBothSrcAlpha) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (src == kBlendBothInvSrcAlpha) {
        glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    } else {
        glBlendFunc(BlendToGl(src), BlendToGl(dst));
    }
}

void GlRenderDevice::ApplyStencil() {
    // Stays off when the frame has no stencil bits. Function, operations and write mask are sent
    // even while the test is off, so enabling it later finds them in place.
    SetCapability(GL_STENCIL_TEST, rs[kRsStencilEnable] != 0 && stencilBits > 0);
    glStencilFunc(CompareToGl(rs[kRsStencilFunc]), static_cast<GLint>(rs[kRsStencilRef]), rs[kRsStencilMask]);
    glStencilOp(StencilOpToGl(rs[kRsStencilFail]), StencilOpToGl(rs[kRsStencilZFail]),
                StencilOpToGl(rs[kRsStencilPass]));
    glStencilMask(rs[kRsStencilWriteMask]);
}

void GlRenderDevice::ApplyFog() {
    // Screen-space vertices carry no fog distance; the device draws them unfogged.
    uint32_t fogMode = rs[kRsFogTableMode] != kFogNone ? rs[kRsFogTableMode] : rs[kRsFogVertexMode];
    // A table mode takes precedence over the vertex mode; with neither set there is no fog, even
    // if it is enabled. The result depends on pretransformedMode, so fog has to be applied again
    // when that changes.
    bool on = rs[kRsFogEnable] != 0 && fogMode != kFogNone && !pretransformedMode;
    SetCapability(GL_FOG, on);
    // Changes made while fog is off stay in rs. Nothing is lost, as the pass that turns fog on
    // sends mode, range, density and colour together.
    if (!on) return;
    glFogi(GL_FOG_MODE, fogMode == kFogExp ? GL_EXP : fogMode == kFogExp2 ? GL_EXP2 : GL_LINEAR);
    glFogf(GL_FOG_START, StateFloat(rs[kRsFogStart]));
    glFogf(GL_FOG_END, StateFloat(rs[kRsFogEnd]));
    glFogf(GL_FOG_DENSITY, StateFloat(rs[kRsFogDensity]));
    float color[4];
    ArgbToFloats(rs[kRsFogColor], color);
    glFogfv(GL_FOG_COLOR, color);
    glHint(GL_FOG_HINT, rs[kRsFogTableMode] != kFogNone ? GL_NICEST : GL_FASTEST);
    // Range fog: by the distance from the eye, so the fog stays where it is as the view turns.
    if (gl.fogDistance) {
        constexpr GLint kFogDistanceMode = 0x855A, kEyeRadial = 0x855B, kEyePlaneAbsolute = 0x855C;
        // Sent just when the driver offers the fog distance extension; elsewhere GL would reject
        // the name as an invalid enum.
        glFogi(kFogDistanceMode, rs[kRsRangeFogEnable] ? kEyeRadial : kEyePlaneAbsolute);
    }
}

void GlRenderDevice::ApplyColorMaterial() {
    // GL tracks one material property (or ambient and diffuse together) from the vertex colour.
    GLenum track = 0;
    // The result depends on the vertex format (vertexHasDiffuse) and on pretransformedMode as well
    // as on render states, so a change to any of them calls for another pass. Without a colour in
    // the vertices there is nothing to track, and the plain material is used.
    if (rs[kRsLighting] && !pretransformedMode && rs[kRsColorVertex] && vertexHasDiffuse) {
        bool diffuse = rs[kRsDiffuseMaterialSource] == kMaterialSourceColor1;
        bool ambient = rs[kRsAmbientMaterialSource] == kMaterialSourceColor1;
        if (diffuse && ambient)
            track = GL_AMBIENT_AND_DIFFUSE;
        else if (diffuse)
            track = GL_DIFFUSE;
        else if (ambient)
            track = GL_AMBIENT;
        else if (rs[kRsEmissiveMaterialSource] == kMaterialSourceColor1)
            track = GL_EMISSION;
    }
    // Cheap exit for repeated calls. The new value is stored before ApplyMaterial runs, because
    // that method reads colorMaterialTrack.
    if (track == colorMaterialTrack) return;
    colorMaterialTrack = track;
    if (track) {
        // The property is chosen before tracking is enabled. The other way round, GL would at once
        // write the current colour into whichever property was selected before.
        glColorMaterial(GL_FRONT_AND_BACK, track);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    // Tracking leaves the last vertex colour in the material; put the real one back.
    ApplyMaterial();
}

void GlRenderDevice::ApplyMaterial() {
    const GLenum face = GL_FRONT_AND_BACK;
    // Each colour is passed by the address of its r member, so GL reads four floats from there: r,
    // g, b and a must stay adjacent and in that order.
    glMaterialfv(face, GL_DIFFUSE, &material.diffuse.r);
    glMaterialfv(face, GL_AMBIENT, &material.ambient.r);
    const float noSpecular[4] = {0, 0, 0, 1};
    // Specular is switched off by sending a black specular colour; material.specular itself is
    // kept, so turning the state on again brings it back.
    glMaterialfv(face, GL_SPECULAR, rs[kRsSpecularEnable] ? &material.specular.r : noSpecular);
    glMaterialfv(face, GL_EMISSION, &material.emissive.r);
    // GL accepts a shininess from 0 to 128 and raises an error outside it, leaving the old value
    // in force.
    glMaterialf(face, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
    if (colorMaterialTrack) glColorMaterial(face, colorMaterialTrack);
}

// The material is copied, so the caller's structure need not outlive the call. A null pointer
// leaves the current one in place.
void GlRenderDevice::SetMaterial(const DeviceMaterial* pMaterial) {
    if (!pMaterial || !glContext) return;
    material = *pMaterial;
    ApplyMaterial();
}

void GlRenderDevice::SetLight(uint32_t index, const DeviceLight* pLight) {
    if (!pLight) return;
    // Makes the slot if the index is new. In an existing slot the enabled flag is left alone, so a
    // light that is on can be moved or recoloured without being enabled again.
    lights[index].light = *pLight;
    lightsDirty = true;
}

void GlRenderDevice::LightEnable(uint32_t index, bool enable) {
    auto it = lights.find(index);
    if (it == lights.end()) {
        // Disabling a light that was never set makes no entry.
        if (!enable) return;
        // Enabling a light never set gives the default light, as the original device did.
        LightSlot slot;
        slot.light.type = kLightDirectional;
        slot.light.diffuse = {1, 1, 1, 0};
        slot.light.direction = {0, 0, 1};
        it = lights.emplace(index, slot).first;
    }
    // The upload is requested just for a real change of the flag, so repeated calls cost nothing.
    if (it->second.enabled == enable) return;
    it->second.enabled = enable;
    lightsDirty = true;
}

// Sends the enabled lights to GL's eight slots, in index order, while the modelview holds the view,
// so that GL keeps their positions in the camera's space.
void GlRenderDevice::UploadLights() {
    lightsDirty = false;
    glMatrixMode(GL_MODELVIEW);
    // GL transforms a light position or spot direction by the modelview matrix at the moment it is
    // set, which is why the view is loaded first. The matrix is left holding the view alone, so
    // the world transform has to be loaded after this and before drawing.
    glLoadMatrixf(&viewGl.m[0][0]);
    int slot = 0;
    std::vector<uint32_t> enabled;
    for (auto& [index, entry] : lights)
        if (entry.enabled) enabled.push_back(index);
    // The sort makes the choice of lights independent of the map's iteration order. With eight
    // slots and lights 0 to 9 enabled, 0 to 7 are sent and 8 and 9 are left out.
    std::sort(enabled.begin(), enabled.end());
    for (uint32_t index : enabled) {
        if (slot >= numGlLights) break;
        const DeviceLight& l = lights[index].light;
        GLenum id = GL_LIGHT0 + slot++;
        glEnable(id);
        glLightfv(id, GL_DIFFUSE, &l.diffuse.r);
        glLightfv(id, GL_SPECULAR, &l.specular.r);
        glLightfv(id, GL_AMBIENT, &l.ambient.r);
        if (l.type == kLightDirectional) {
            // GL wants the direction towards the light.
            const float position[4] = {-l.direction.x, -l.direction.y, -l.direction.z, 0};
            glLightfv(id, GL_POSITION, position);
            // The slot may have held a point or spot light at the last upload, so the cutoff and
            // attenuation are put back to neutral values.
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
            continue;
        }
        const float position[4] = {l.position.x, l.position.y, l.position.z, 1};
        glLightfv(id, GL_POSITION, position);
        float a0 = l.attenuation0, a1 = l.attenuation1, a2 = l.attenuation2;
        if (a0 == 0 && a1 == 0 && a2 == 0) a0 = 1;  // an all-zero attenuation means unattenuated
        glLightf(id, GL_CONSTANT_ATTENUATION, a0);
        glLightf(id, GL_LINEAR_ATTENUATION, a1);
        glLightf(id, GL_QUADRATIC_ATTENUATION, a2);
        if (l.type == kLightSpot) {
            const float direction[3] = {l.direction.x, l.direction.y, l.direction.z};
            glLightfv(id, GL_SPOT_DIRECTION, direction);
            // phi is the full cone angle in radians, while GL wants half of it in degrees: 1.5708
            // becomes 45. GL takes 0 to 90 here, with 180 kept for lights that are not spots,
            // hence the clamp.
            glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.phi * 0.5f * 57.29578f, 0.0f, 90.0f));
            glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.falloff, 0.0f, 128.0f));
        } else {
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        }
    }
    // Turns off slots used by an earlier upload: with three lights sent and eight slots, 3 to 7
    // are disabled.
    for (; slot < numGlLights; ++slot) glDisable(GL_LIGHT0 + slot);
}

void GlRenderDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= kNumStages || state >= kTssMax || !glContext) return;
    if (state == kTssAddress) {
        // The combined address state sets both directions.
        stages[stage].value[kTssAddressU] = stages[stage].value[kTssAddressV] = value;
    }
    if (stages[stage].value[state] == value) return;
    stages[stage].value[state] = value;
    // Relies on the combiner states being numbered up to kTssAlphaArg2. Later stages are marked
    // too, because a colour operation turned off or on here decides whether they are active.
    // Filters and addressing mark nothing: ApplySampler finds those differences by comparing with
    // the texture.
    if (state <= kTssAlphaArg2 || state == kTssTexCoordIndex) {
        for (uint32_t s = stage; s < kNumStages; ++s) stageDirty[s] = true;
    }
}

// Stores just the handle; ApplyStage looks the texture up when the stage is next applied.
void GlRenderDevice::SetTexture(uint32_t stage, uint32_t handle) {
    if (stage >= kNumStages || !glContext) return;
    if (stages[stage].texture == handle) return;
    stages[stage].texture = handle;
    for (uint32_t s = stage; s < kNumStages; ++s) stageDirty[s] = true;
}

namespace {

GLenum ArgSource(uint32_t arg) {
    // The mask removes the complement and alpha-replicate flags, which ArgOperand deals with.
    switch (arg & kTaSelectMask) {
    case kTaCurrent: return GL_PREVIOUS;
    case kTaTexture: return GL_TEXTURE;
    case kTaTFactor: return GL_CONSTANT;
    default: return GL_PRIMARY_COLOR;  // diffuse; specular is added after the stages
    }
}

GLenum ArgOperand(uint32_t arg, bool alpha) {
    bool complement = (arg & kTaComplement) != 0;
    // GL allows only alpha operands in the alpha half of a combiner. In the colour half,
    // alpha-replicate uses the source's alpha for all three channels.
    if (alpha || (arg & kTaAlphaReplicate)) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

// One half (colour or alpha) of a stage's combiner.
void SetCombiner(uint32_t op, uint32_t arg1, uint32_t arg2, bool alpha) {
    // Both halves have the same structure and differ in their GL names, so pick chooses between
    // the names. The calls act on the active texture unit, which the caller must have selected.
    auto pick = [alpha](GLenum forAlpha, GLenum forColor) { return alpha ? forAlpha : forColor; };
    const GLenum combine = pick(GL_COMBINE_ALPHA, GL_COMBINE_RGB);
    const GLenum scale = pick(GL_ALPHA_SCALE, GL_RGB_SCALE);
    const GLenum source[3] = {pick(GL_SOURCE0_ALPHA, GL_SOURCE0_RGB), pick(GL_SOURCE1_ALPHA, GL_SOURCE1_RGB),
                              pick(GL_SOURCE2_ALPHA, GL_SOURCE2_RGB)};
    const GLenum operand[3] = {pick(GL_OPERAND0_ALPHA, GL_OPERAND0_RGB), pick(GL_OPERAND1_ALPHA, GL_OPERAND1_RGB),
                               pick(GL_OPERAND2_ALPHA, GL_OPERAND2_RGB)};
    GLenum mode = GL_MODULATE;
    float factor = 1.0f;
    uint32_t first = arg1, second = arg2;
    GLenum blendSource = 0;
    switch (op) {
    case kTopSelectArg1: mode = GL_REPLACE; break;
    case kTopSelectArg2:
        mode = GL_REPLACE;
        // GL_REPLACE looks at source 0 alone, so the second argument is moved there.
        first = arg2;
        break;
    case kTopModulate2x: factor = 2.0f; break;
    case kTopModulate4x: factor = 4.0f; break;
    case kTopAdd:
    case kTopAddSmooth: mode = GL_ADD; break;
    case kTopAddSigned: mode = GL_ADD_SIGNED; break;
    case kTopAddSigned2x:
        mode = GL_ADD_SIGNED;
        factor = 2.0f;
        break;
    // The order of arguments matters: GL computes the first minus the second.
    case kTopSubtract: mode = GL_SUBTRACT; break;
    case kTopBlendDiffuseAlpha:
        // The blend operations differ in where the weight comes from. GL computes first * w +
        // second * (1 - w): with w = 0.25, first 0.8 and second 0.4, the result is 0.2 + 0.3 =
        // 0.5.
        mode = GL_INTERPOLATE;
        blendSource = GL_PRIMARY_COLOR;
        break;
    case kTopBlendTextureAlpha:
        mode = GL_INTERPOLATE;
        blendSource = GL_TEXTURE;
        break;
    case kTopBlendFactorAlpha:
        mode = GL_INTERPOLATE;
        blendSource = GL_CONSTANT;
        break;
    case kTopBlendCurrentAlpha:
        mode = GL_INTERPOLATE;
        blendSource = GL_PREVIOUS;
        break;
    default: break;  // modulate
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, static_cast<GLint>(mode));
    // Sent even when it is 1, since the unit keeps its scale and an earlier 2x or 4x operation
    // would otherwise carry over. In modulate 2x, 0.5 and 0.6 give 0.6.
    glTexEnvf(GL_TEXTURE_ENV, scale, factor);
    glTexEnvi(GL_TEXTURE_ENV, source[0], static_cast<GLint>(ArgSource(first)));
    glTexEnvi(GL_TEXTURE_ENV, operand[0], static_cast<GLint>(ArgOperand(first, alpha)));
    glTexEnvi(GL_TEXTURE_ENV, source[1], static_cast<GLint>(ArgSource(second)));
    glTexEnvi(GL_TEXTURE_ENV, operand[1], static_cast<GLint>(ArgOperand(second, alpha)));
    if (blendSource) {
        glTexEnvi(GL_TEXTURE_ENV, source[2], static_cast<GLint>(blendSource));
        // The weight is the source's alpha in the colour half as well, so all channels are mixed
        // in the same proportion.
        glTexEnvi(GL_TEXTURE_ENV, operand[2], GL_SRC_ALPHA);
    }
}

}  // namespace

// A stage draws when it and every stage before it have an operation; GL enables texturing on its unit
// only when it also has a texture (an empty stage passes its input on, as a white texture would).
void GlRenderDevice::ApplyStage(uint32_t stage) {
    stageDirty[stage] = false;
    bool active = true;
    // Walks from stage 0 each time, so one disabled stage cuts off those behind it: with stages 0,
    // 1 and 3 set to modulate and 2 disabled, stage 3 is inactive although it has an operation.
    for (uint32_t s = 0; s <= stage; ++s) active = active && stages[s].value[kTssColorOp] != kTopDisable;
    Texture* pTexture = active ? FindTexture(stages[stage].texture) : nullptr;
    // Remembers the texture found, or null for an inactive stage, an empty one or a handle that
    // finds nothing. All three cases then take the same path with texturing off.
    stageTexture[stage] = pTexture;
    gl.ActiveTexture(GL_TEXTURE0 + stage);
    if (!pTexture) {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl.ActiveTexture(GL_TEXTURE0);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // The bind must come before ApplySampler, whose glTexParameteri calls change whatever texture
    // is bound to the unit.
    glBindTexture(GL_TEXTURE_2D, pTexture->name);
    const auto& v = stages[stage].value;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    SetCombiner(v[kTssColorOp], v[kTssColorArg1], v[kTssColorArg2], false);
    // A disabled alpha operation beside an active colour one passes the incoming alpha on
    // unchanged. GL's combiner has no such setting, so it is written as "select argument 2" with
    // the current value as that argument; on stage 0 that is the alpha of the primary colour.
    uint32_t alphaOp = v[kTssAlphaOp] == kTopDisable ? kTopSelectArg2 : v[kTssAlphaOp];
    uint32_t alphaArg2 = v[kTssAlphaOp] == kTopDisable ? kTaCurrent : v[kTssAlphaArg2];
    SetCombiner(alphaOp, v[kTssAlphaArg1], alphaArg2, true);
    ApplySampler(stage, pTexture);
    gl.ActiveTexture(GL_TEXTURE0);
}

// Filters and addressing belong to the stage here and to the texture object in GL: they are sent
// when the texture on the stage does not have them yet.
void GlRenderDevice::ApplySampler(uint32_t stage, Texture* pTexture) {
    const auto& v = stages[stage].value;
    // A texture with a single level is treated as having no mipmaps whatever the stage asks for.
    // With a mipmap filter GL would regard it as incomplete, unless its level range were limited,
    // and would not texture with it.
    uint32_t mipFilter = pTexture->numLevels > 1 ? v[kTssMipFilter] : kMipNone;
    bool filtersDiffer = pTexture->minFilter != v[kTssMinFilter] || pTexture->magFilter != v[kTssMagFilter] ||
                         pTexture->mipFilter != mipFilter;
    // Usual way out: the texture already carries this stage's settings and no GL call is made.
    // Past this line the texture must be bound to this stage's unit.
    if (!filtersDiffer && pTexture->addressU == v[kTssAddressU] && pTexture->addressV == v[kTssAddressV]) return;
    gl.ActiveTexture(GL_TEXTURE0 + stage);
    if (pTexture->minFilter != v[kTssMinFilter] || pTexture->magFilter != v[kTssMagFilter] ||
        pTexture->mipFilter != mipFilter) {
        // The device's own values are recorded and not the GL ones, so the next comparison with
        // the stage state is direct. The mip filter recorded is the adjusted one from above, or a
        // single-level texture would differ each time.
        pTexture->minFilter = v[kTssMinFilter];
        pTexture->magFilter = v[kTssMagFilter];
        pTexture->mipFilter = mipFilter;
        // Filter values above kFilterLinear count as linear too.
        bool linear = v[kTssMinFilter] >= kFilterLinear;
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // In GL's names the first word is the filter within a level and the last the one between
        // levels: linear minification with point mipmaps gives GL_LINEAR_MIPMAP_NEAREST.
        if (mipFilter == kMipPoint) minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mipFilter == kMipLinear) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        v[kTssMagFilter] >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
    }
    auto wrap = [](uint32_t address) -> GLint {
        switch (address) {
        case kAddressMirror: return GL_MIRRORED_REPEAT;
        case kAddressClamp: return GL_CLAMP_TO_EDGE;
        case kAddressBorder: return GL_CLAMP_TO_BORDER;
        // Plain wrap and unknown values both repeat the texture.
        default: return GL_REPEAT;
        }
    };
    // The two directions are compared separately, so a change to U alone costs one call.
    if (pTexture->addressU != v[kTssAddressU]) {
        pTexture->addressU = v[kTssAddressU];
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(v[kTssAddressU]));
    }
    if (pTexture->addressV != v[kTssAddressV]) {
        pTexture->addressV = v[kTssAddressV];
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(v[kTssAddressV]));
    }
    gl.ActiveTexture(GL_TEXTURE0);
}

}  // namespace render_gl

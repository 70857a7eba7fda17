/*
 * Passes device calls on to a wrapped device and notes some of them first, so a call that then
 * fails is still on record. State changes, mode sets and vertex buffer creation and release share
 * one text list, which keeps their order relative to each other; draws and lights have containers
 * of their own. Code holding the wrapper may also read the data members of its RenderDevice base,
 * so calls that set the mode, viewport, projection, view or world matrix end by copying the inner
 * device's base part into this one.
 */
#pragma once
// The real render device behind a wrapper that writes down, as they pass, the calls whose order the engine
// fixes (render states, stage states, mode sets, vertex buffers).

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device_api/RenderDevice.h"

namespace devtest {

// The real device, with the calls whose order the bring-up fixes written down as they pass.
class RecordingDevice final : public RenderDevice {
public:
    // The first copy is made here, so the base members match before any call passes. The pointer
    // must not be null, since the copy dereferences it.
    explicit RecordingDevice(RenderDevice* pReal) : pInner(pReal) { Sync(); }

    // Ends both devices, the inner one first. The wrapper must therefore come from new, and its
    // records have to be read before this call.
    void Release() override {
        pInner->Release();
        delete this;
    }
    bool Init() override { return Synced(pInner->Init()); }
    int32_t SetDisplayMode(void* w, AdapterInfo* a, int32_t m, uint32_t f) override {
        calls.push_back("mode " + std::to_string(m));
        return Synced(pInner->SetDisplayMode(w, a, m, f));
    }
    // A refused request is still listed, as in "scaled 800x600", but returns 2 without reaching
    // the inner device, so there is no new state to copy.
    int32_t SetScaledDisplayMode(void* w, AdapterInfo* a, int32_t width, int32_t height, uint32_t f) override {
        calls.push_back("scaled " + std::to_string(width) + "x" + std::to_string(height));
        if (refuseScaled) return 2;
        return Synced(pInner->SetScaledDisplayMode(w, a, width, height, f));
    }
    bool GetInterface(uint32_t id, void** pp) override { return pInner->GetInterface(id, pp); }
    void WindowResized(int32_t w, int32_t h) override { pInner->WindowResized(w, h), Sync(); }
    void WindowMoved(int32_t x, int32_t y) override { pInner->WindowMoved(x, y); }
    int32_t CheckDevice() override { return pInner->CheckDevice(); }
    void Present(bool v) override { pInner->Present(v); }
    bool LockBackBuffer(Bitmap* b, bool w) override { return pInner->LockBackBuffer(b, w); }
    void UnlockBackBuffer() override { pInner->UnlockBackBuffer(); }
    bool LockDepthBuffer(Bitmap* b, bool w) override { return pInner->LockDepthBuffer(b, w); }
    void UnlockDepthBuffer() override { pInner->UnlockDepthBuffer(); }
    DeviceContext* GetDC() override { return pInner->GetDC(); }
    void ReleaseDC(DeviceContext* dc) override { pInner->ReleaseDC(dc); }
    void Clear(uint32_t f, uint32_t c, float z, uint32_t s) override { pInner->Clear(f, c, z, s); }
    bool BeginScene() override { return pInner->BeginScene(); }
    void EndScene() override { pInner->EndScene(); }
    // Repeated values are not filtered out: setting state 7 to 1 twice gives "rs 7=1" twice.
    void SetRenderState(uint32_t s, uint32_t v) override {
        calls.push_back("rs " + std::to_string(s) + "=" + std::to_string(v));
        pInner->SetRenderState(s, v);
    }
    // Stage first, then state and value: stage 0, state 1, value 4 gives "tss 0 1=4".
    void SetTextureStageState(uint32_t stage, uint32_t s, uint32_t v) override {
        calls.push_back("tss " + std::to_string(stage) + " " + std::to_string(s) + "=" + std::to_string(v));
        pInner->SetTextureStageState(stage, s, v);
    }
    void SetViewport(const Viewport* v) override { pInner->SetViewport(v), Sync(); }
    void SetProjection(bool p, float l, float b, float r, float t, float n, float f, const Vector3* e) override {
        pInner->SetProjection(p, l, b, r, t, n, f, e), Sync();
    }
    void SetView(const Vector3* p, const Vector3* d, const Vector3* u) override { pInner->SetView(p, d, u), Sync(); }
    void SetWorldMatrix(const Matrix4x3* m) override { pInner->SetWorldMatrix(m), Sync(); }
    void UpdateWorldToScreen() override { pInner->UpdateWorldToScreen(), Sync(); }
    void UpdateScreenToWorld() override { pInner->UpdateScreenToWorld(), Sync(); }
    void UpdateFrustumPlanes() override { pInner->UpdateFrustumPlanes(), Sync(); }
    int32_t TestBox(const Vector3* a, const Vector3* b, uint32_t f) override { return pInner->TestBox(a, b, f); }
    void LoadTransform(uint32_t s, const Matrix4x3* m) override { pInner->LoadTransform(s, m); }
    void SetMaterial(const DeviceMaterial* m) override { pInner->SetMaterial(m); }
    // A null record is passed on but leaves the last stored one in place.
    void SetLight(uint32_t i, const DeviceLight* l) override {
        if (l) lightsSent[i] = *l;
        pInner->SetLight(i, l);
    }
    void LightEnable(uint32_t i, bool e) override {
        if (e)
            lightsOn.insert(i);
        else
            lightsOn.erase(i);
        pInner->LightEnable(i, e);
    }
    // The entry holds the format, vertex count and stride but not the returned handle, so lists
    // from separate runs can be compared.
    uint32_t CreateVertexBuffer(uint32_t fvf, uint32_t n, uint32_t stride) override {
        calls.push_back("vb " + std::to_string(fvf) + " " + std::to_string(n) + " " + std::to_string(stride));
        return pInner->CreateVertexBuffer(fvf, n, stride);
    }
    void ReleaseVertexBuffer(uint32_t h) override {
        calls.push_back("release vb");
        pInner->ReleaseVertexBuffer(h);
    }
    void* LockVertexBuffer(uint32_t h, int32_t* f, uint32_t n) override { return pInner->LockVertexBuffer(h, f, n); }
    void UnlockVertexBuffer(uint32_t h) override { pInner->UnlockVertexBuffer(h); }
    // The buffer and first vertex are left out: type 4 with 6 vertices gives "draw 4 6" wherever
    // they start.
    void DrawPrimitive(uint32_t t, uint32_t b, uint32_t f, uint32_t n) override {
        draws.push_back("draw " + std::to_string(t) + " " + std::to_string(n));
        pInner->DrawPrimitive(t, b, f, n);
    }
    void DrawIndexedPrimitive(uint32_t t, uint32_t b, uint32_t f, uint32_t n, const uint16_t* i, uint32_t ni) override {
        indexedDraws.push_back({n, ni});
        pInner->DrawIndexedPrimitive(t, b, f, n, i, ni);
    }
    uint32_t CreateTexture(uint32_t f, const Bitmap* b, int32_t l, uint32_t c) override {
        return pInner->CreateTexture(f, b, l, c);
    }
    void ReleaseTexture(uint32_t h) override { pInner->ReleaseTexture(h); }
    void EvictTextures() override { pInner->EvictTextures(); }
    void SetTexture(uint32_t s, uint32_t h) override { pInner->SetTexture(s, h); }
    void RefreshTexture(uint32_t h) override { pInner->RefreshTexture(h); }
    bool LockTexture(uint32_t h, Bitmap* b, bool w) override { return pInner->LockTexture(h, b, w); }
    void UnlockTexture(uint32_t h) override { pInner->UnlockTexture(h); }

    // Nothing in this class empties the list, so a test interested in one stretch of calls clears
    // it beforehand.
    std::vector<std::string> calls;
    // "draw TYPE COUNT" for every DrawPrimitive, apart from calls.
    std::vector<std::string> draws;
    // The vertex and index counts of every indexed draw, in order.
    std::vector<std::pair<uint32_t, uint32_t>> indexedDraws;
    // Stands for a window system that will not give the desktop's full screen.
    bool refuseScaled = false;
    // Lights are not in calls: the light indices switched on now, and the last record sent per index.
    std::set<uint32_t> lightsOn;
    // Independent of lightsOn: a record stays here after its light is switched off, and a light
    // can be on without one.
    std::map<uint32_t, DeviceLight> lightsSent;

private:
    // The engine reads the device's state from the object it holds: keep this one's copy current.
    void Sync() { static_cast<RenderDevice&>(*this) = static_cast<const RenderDevice&>(*pInner); }
    // The inner call is this function's argument, so it has finished before the copy is taken. The
    // copy is made whatever the result, and the result is handed back unchanged.
    template <typename T>
    T Synced(T result) {
        Sync();
        return result;
    }

    // Not part of the base, so the state copy leaves it and the records alone. Only Release ends
    // the inner device; destroying the wrapper directly would not.
    RenderDevice* pInner;
};

}  // namespace devtest

/*
 * Edits and draws the collision blocks, one frame at a time. The list's update first makes sure
 * there is a current object, then passes it the frame, and only afterwards switches, picks or
 * deletes, so an edit goes to the block that was current before any switch. An object without
 * vertices hands the frame to its outline; one with vertices runs a small drag state machine kept
 * in dragState and pickedVertex. Drawing reads the same two fields to mark the held vertex.
 */
#include <cmath>

#include "collision/Area.h"
#include "collision/CDO.h"
#include "collision/EditorView.h"
#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "platform/window/Window.h"

namespace {

constexpr int kKeyInsert = 134, kKeyDelete = 135;
// Pixels per editor frame, not per second: PanView adds the step on each call while an arrow key
// is held.
constexpr int kPanStep = 16;
constexpr uint32_t kCapColor = 0x50ffffff, kCurrentLineColor = 0xff0000ff, kOtherLineColor = 0xff6464c8;
constexpr uint32_t kWhite = 0xffffffff, kBlack = 0xff000000;

enum DragState { kIdle = 0, kMoveBottom = 1, kMoveTop = 2, kRaiseTop = 3 };

void DrawLines(const GrowArray<int16_t>& pairs, const GrowArray<Vector3>& points, uint32_t colour) {
    for (int k = 0; k + 1 < pairs.Count(); k += 2) DrawLine3D(&points[pairs[k]], &points[pairs[k + 1]], colour);
}

void DrawCaps(const GrowArray<int16_t>& caps, const GrowArray<Vector3>& points) {
    for (int k = 0; k + 2 < caps.Count(); k += 3)
        DrawTriangle3D(&points[caps[k]], &points[caps[k + 1]], &points[caps[k + 2]], kCapColor, nullptr);
}

}  // namespace

// The test is a square, not a circle, and the lowest index wins rather than the nearest vertex.
// With pickRadius 8, a vertex at (100, 100) is picked from (107, 93), about 9.9 pixels away.
int32_t CDO::PickVertex(const GrowArray<Vector3>& points, int x, int y) const {
    for (int i = 0; i < points.Count(); ++i) {
        Vector3 screen;
        WorldToScreen(&points[i], &screen);
        if (std::fabs(screen.x - static_cast<float>(x)) <= pickRadius &&
            std::fabs(screen.y - static_cast<float>(y)) <= pickRadius)
            return i;
    }
    return -1;
}

void CDO::EditorUpdate(Background* view, const InputFrame& input) {
    if (!renderDevice) return;
    if (bottom.Count() == 0) {
        Area* outline = GetOutline();
        outline->UpdateEditor(view, input);
        if (input.KeyStruck('e')) MakePrism();
        return;
    }
    renderDevice->SetWorldMatrix(&identityMatrix);
    PanView(view, kPanStep, input);
    if (input.KeyStruck('1')) bottomCap = !bottomCap;
    if (input.KeyStruck('2')) topCap = !topCap;
    const float rise = (input.KeyDown('a') ? heightStep : 0) - (input.KeyDown('z') ? heightStep : 0);
    if (rise != 0)
        for (Vector3& v : top) v.y += rise;

    int mouseX, mouseY;
    MouseImagePoint(input, &mouseX, &mouseY);
    if (dragState == kIdle) {
        // Ctrl with a left click belongs to the list, which chooses an object by it, so it must
        // not start a drag here.
        if (input.MouseStruck(kMouseLeft) && !input.KeyDown(kKeyCtrl)) {
            pickedVertex = PickVertex(top, mouseX, mouseY);
            if (pickedVertex >= 0) {
                dragState = kRaiseTop;
                raiseMouseY = mouseY;
                raiseHeight = top[pickedVertex].y;
            }
        } else if (input.MouseStruck(kMouseRight)) {
            // Bottom vertices are tried first, so where a bottom and a top vertex overlap on
            // screen the bottom one is taken.
            pickedVertex = PickVertex(bottom, mouseX, mouseY);
            if (pickedVertex >= 0) {
                dragState = kMoveBottom;
            } else {
                pickedVertex = PickVertex(top, mouseX, mouseY);
                if (pickedVertex >= 0) dragState = kMoveTop;
            }
        }
    }
    // Keeps a pickedVertex left from a different vertex count out of the indexing below; checking
    // bottom is enough, as top has one entry per bottom vertex.
    if (dragState != kIdle && (pickedVertex < 0 || pickedVertex >= bottom.Count())) dragState = kIdle;
    Vector3 point;
    switch (dragState) {
    case kRaiseTop:
        if (input.MouseStruck(kMouseRight)) {
            top[pickedVertex].y = raiseHeight;
            dragState = kIdle;
        } else if (input.MouseDown(kMouseLeft)) {
            // The height comes from the values saved at the press, so it does not accumulate:
            // pressed at mouseY 300 and now at 280 gives raiseHeight + 20. It also overrides what
            // the a and z keys did to this vertex.
            top[pickedVertex].y = raiseHeight + static_cast<float>(raiseMouseY - mouseY);
        } else {
            dragState = kIdle;
        }
        break;
    case kMoveBottom:
        if (!input.MouseDown(kMouseRight)) {
            dragState = kIdle;
            break;
        }
        // The first bottom vertex sets the working plane, so a dragged vertex takes that height.
        // Copying x and z to the top vertex keeps the wall upright.
        point = MousePlanePoint(input, bottom[0].y);
        bottom[pickedVertex] = point;
        top[pickedVertex].x = point.x;
        top[pickedVertex].z = point.z;
        break;
    case kMoveTop:
        if (!input.MouseDown(kMouseRight)) {
            dragState = kIdle;
            break;
        }
        point = MousePlanePoint(input, top[pickedVertex].y);
        top[pickedVertex] = point;
        bottom[pickedVertex].x = point.x;
        bottom[pickedVertex].z = point.z;
        break;
    default: break;
    }
    if (input.KeyStruck(kKeyDelete) && input.KeyDown(kKeyCtrl)) Free();
}

void CDO::Draw(bool current, const InputFrame& input) {
    RenderDevice* d = renderDevice;
    if (!d) return;
    d->SetTexture(0, 0);
    d->SetWorldMatrix(&identityMatrix);
    if (bottom.Count() == 0) {
        if (pOutline) pOutline->RenderEditor(input);
        return;
    }
    // The translucent caps must not write depth, or they would hide what is drawn behind them
    // later. Both depth states are put back at the end.
    d->SetRenderState(kRsZWriteEnable, 0);
    d->SetRenderState(kRsZFunc, input.KeyDown(kKeyAlt) ? kCmpAlways : kCmpLessEqual);
    ApplyBlendingString("sa 1-sa");
    // Both caps are filled whatever their switches say; bottomCap and topCap show only in the cap
    // edges drawn further down.
    DrawCaps(caps, bottom);
    DrawCaps(caps, top);
    ApplyBlendingString("1 0");

    if (current) {
        if (dragState != kIdle && pickedVertex >= 0 && pickedVertex < bottom.Count()) {
            DrawMarker3D(dragState == kMoveBottom ? &bottom[pickedVertex] : &top[pickedVertex], kWhite, 5.0f);
        } else {
            int mouseX, mouseY;
            MouseImagePoint(input, &mouseX, &mouseY);
            int32_t b = PickVertex(bottom, mouseX, mouseY), t = PickVertex(top, mouseX, mouseY);
            if (b >= 0) DrawMarker3D(&bottom[b], kWhite, 5.0f);
            if (t >= 0) DrawMarker3D(&top[t], kWhite, 5.0f);
        }
    }
    const uint32_t colour = current ? kCurrentLineColor : kOtherLineColor;
    for (int i = 0; i < bottom.Count(); ++i) DrawLine3D(&bottom[i], &top[i], colour);
    DrawLines(walls, bottom, colour);
    DrawLines(walls, top, colour);
    if (bottomCap) DrawLines(capEdges, bottom, colour);
    if (topCap) DrawLines(capEdges, top, colour);
    if (current) {
        for (const Vector3& v : bottom) DrawMarker3D(&v, kBlack, 1.0f);
        for (const Vector3& v : top) DrawMarker3D(&v, kBlack, 1.0f);
    }
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    d->SetRenderState(kRsZWriteEnable, 1);
}

void CDOList::EditorUpdate(Background* view, const InputFrame& input) {
    auto showTitle = [this] {
        const bool valid = current >= 0 && current < static_cast<int>(objects.size());
        platform::SetNativeWindowTitle(mainWindow, valid ? objects[current]->name : "");
    };
    if (current < 0 || current >= static_cast<int>(objects.size())) current = 0;
    // An empty list gets an object at once, so objects[current] below is valid even in the frame
    // after the last one was deleted.
    if (input.KeyStruck(kKeyInsert) || objects.empty()) {
        // This pointer survives push_back because the vector moves only the owning pointers, not
        // the objects.
        const CDO* previous = objects.empty() ? nullptr : objects[current].get();
        objects.push_back(std::make_unique<CDO>());
        current = static_cast<int>(objects.size()) - 1;
        if (previous) {
            // A new block starts at the height of the one the developer was working on.
            Area* outline = objects[current]->GetOutline();
            if (previous->bottom.Count() > 0) outline->editHeight = previous->bottom[0].y;
        }
        showTitle();
    }
    const int count = static_cast<int>(objects.size());
    objects[current]->EditorUpdate(view, input);

    if (input.KeyStruck(kKeyTab)) {
        // Adding count - 1 steps back without going negative: from 0 of 3 objects, (0 + 2) % 3 is
        // 2.
        current = (current + (input.KeyDown(kKeyCtrl) ? count - 1 : 1)) % count;
        showTitle();
    }
    if (input.MouseStruck(kMouseLeft) && input.KeyDown(kKeyCtrl)) {
        int mouseX, mouseY;
        MouseImagePoint(input, &mouseX, &mouseY);
        for (int i = 0; i < count; ++i) {
            const CDO& object = *objects[i];
            if (object.PickVertex(object.bottom, mouseX, mouseY) >= 0 ||
                object.PickVertex(object.top, mouseX, mouseY) >= 0) {
                current = i;
                showTitle();
                break;
            }
        }
    }
    // With ctrl held the object itself goes back to outlining instead.
    if (input.KeyStruck(kKeyDelete) && !input.KeyDown(kKeyCtrl)) {
        objects.erase(objects.begin() + current);
        // The index now names the object after the removed one; removing the last in the list
        // wraps to the first.
        if (current >= static_cast<int>(objects.size())) current = 0;
        showTitle();
    }
}

void CDOList::Draw(const InputFrame& input) const {
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) objects[i]->Draw(i == current, input);
}

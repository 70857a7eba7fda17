#include "base/Letterbox.h"

#include <algorithm>
#include <cstdint>

namespace {

// from: a coordinate offset into a span of fromSize; the matching one in a span of toSize, floored and
// kept inside it.
int Rescale(int64_t from, int64_t fromSize, int64_t toSize) {
    if (fromSize <= 0 || toSize <= 0) return 0;
    int64_t scaled = from * toSize;
    int64_t q = scaled / fromSize;
    if (scaled % fromSize != 0 && scaled < 0) --q;  // floor, also left of the frame
    return static_cast<int>(std::clamp<int64_t>(q, 0, toSize - 1));
}

}  // namespace

Letterbox FitLetterbox(int frameWidth, int frameHeight, int areaWidth, int areaHeight) {
    Letterbox box;
    box.frameWidth = std::max(frameWidth, 0);
    box.frameHeight = std::max(frameHeight, 0);
    if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return box;
    const int64_t fw = frameWidth, fh = frameHeight, aw = areaWidth, ah = areaHeight;
    if (aw * fh <= ah * fw) {  // the area is narrower than the frame: bars above and below
        box.width = areaWidth;
        box.height = static_cast<int>(std::max<int64_t>(1, (fh * aw + fw / 2) / fw));
    } else {  // bars left and right
        box.height = areaHeight;
        box.width = static_cast<int>(std::max<int64_t>(1, (fw * ah + fh / 2) / fh));
    }
    box.x = (areaWidth - box.width) / 2;
    box.y = (areaHeight - box.height) / 2;
    return box;
}

// Both ways a pixel is taken at its centre (twice the coordinate plus one, over twice the size), so a
// frame pixel sent to the area comes back as itself wherever the frame is shown at least at its size.
void AreaToFrame(const Letterbox& box, int* pX, int* pY) {
    *pX = Rescale(2 * (int64_t{*pX} - box.x) + 1, 2 * int64_t{box.width}, box.frameWidth);
    *pY = Rescale(2 * (int64_t{*pY} - box.y) + 1, 2 * int64_t{box.height}, box.frameHeight);
}

void FrameToArea(const Letterbox& box, int* pX, int* pY) {
    const int64_t x = std::clamp(*pX, 0, std::max(box.frameWidth - 1, 0));
    const int64_t y = std::clamp(*pY, 0, std::max(box.frameHeight - 1, 0));
    *pX = box.x + Rescale(2 * x + 1, 2 * int64_t{box.frameWidth}, box.width);
    *pY = box.y + Rescale(2 * y + 1, 2 * int64_t{box.frameHeight}, box.height);
}

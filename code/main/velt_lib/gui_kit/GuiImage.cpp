/*
 * Reads, scales, places, fades and draws the textured quads of GUI windows and objects. Parsing
 * fills the design-unit fields and the sorted definitions; SelectDef then picks a definition,
 * fetches its texture and derives the scale, texture coordinates and pixel position that Draw
 * relies on, so it has to run before a picture can show. Update advances rotation and fade between
 * draws. The aligned picture adds margins on top of the same steps, and the list forwards calls to
 * its pictures, finding single ones by name. The filter mode last sent to the device is remembered
 * at file scope and shared by every draw, so it must be reset when the device's states no longer
 * match it.
 */
#include "gui_kit/GuiImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/CaseFold.h"
#include "device_api/RenderDevice.h"
#include "foundation/BinarySearch.h"
#include "foundation/FrameClock.h"
#include "foundation/Geometry.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "gui_kit/GuiContainer.h"

namespace {

// The filter mode last set for 2D drawing: -1 none yet, else 0 point, 1 linear.
int lastGuiFilter = -1;
// Whether the stage-0 filters 2D drawing last sent are point sampling with the nearest mip level.
bool pointSampledWithMips = false;

// Not-a-number is tested first because clamp would pass it through and converting it to int is
// undefined. Both ends of the int range are exact in a double, so the clamped value always
// converts.
int32_t ClampToInt(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// The list's key, or null.
const char* KeyOf(const ParconCursor& element) { return element.ListName(); }

}  // namespace

// Texture 0 and null texture coordinates give a plain colour, whatever picture was drawn before.
void GuiFillQuad(float x, float y, float w, float h, uint32_t colour) {
    if (!renderDevice) return;
    renderDevice->SetTexture(0, 0);
    renderDevice->SetWorldMatrix(&identityMatrix);
    const Vector3 corner{x, y, 0};
    DrawQuad3D(&corner, w, h, colour, nullptr);
}

float GuiScreenHeight() { return renderDevice ? static_cast<float>(renderDevice->height) : 0.0f; }
float GuiScreenWidth() { return renderDevice ? static_cast<float>(renderDevice->width) : 0.0f; }

int32_t GuiTrunc(double v) { return ClampToInt(std::trunc(v)); }

int32_t GuiRoundHalfDown(double v) { return ClampToInt(std::ceil(v - 0.5)); }

// Device states are sent only when the mode differs from the remembered one, so code that changes
// the stage-0 filters elsewhere has to call ResetGuiTextureFilter before this can be relied on
// again.
void SetGuiTextureFilter(bool filter) {
    if (!renderDevice || lastGuiFilter == (filter ? 1 : 0)) return;
    lastGuiFilter = filter ? 1 : 0;
    RenderDevice* d = renderDevice;
    // On a software adapter the linear mode is remembered but the device keeps its present
    // filters. pointSampledWithMips is left alone as well, because it describes what was sent, not
    // what was asked for.
    if (filter) {
        // Linear filtering only where the hardware does it.
        if (!d->pAdapter || d->pAdapter->level <= kAdapterSoftware) return;
        d->SetTextureStageState(0, kTssMinFilter, kFilterLinear);
        d->SetTextureStageState(0, kTssMagFilter, kFilterLinear);
        d->SetTextureStageState(0, kTssMipFilter,
                                (d->textureFilterCaps & kTextureFilterCapsLinearMip) ? kMipLinear : kMipPoint);
        pointSampledWithMips = false;
    } else {
        d->SetTextureStageState(0, kTssMinFilter, kFilterPoint);
        d->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
        d->SetTextureStageState(0, kTssMipFilter, kMipPoint);
        pointSampledWithMips = true;
    }
}

void ResetGuiTextureFilter() {
    lastGuiFilter = -1;
    pointSampledWithMips = false;
}

namespace {

// True when the quad shows the texture's texels no smaller than screen pixels, across and up: point sampling
// then takes the first level whether or not it may pick a mip level (a level further down is picked only past
// about 1.4 texels a pixel), so the level choice can be left out. Unknown outside 2D drawing.
bool DrawnUnminified(const float uv[8], float width, float height, const TextureEntry& texture) {
    // For example, u from 0 to 0.5 on a texture 256 wide spans 128 texels. At one pixel per unit a
    // quad 128 units wide passes, while one 100 units wide would shrink the texels and fails. The
    // absolute sizes let a mirrored quad with a negative width or height pass the same test.
    if (pixelsPer2DUnit.x <= 0 || pixelsPer2DUnit.y <= 0) return false;
    const auto [uMin, uMax] = std::minmax({uv[0], uv[2], uv[4], uv[6]});
    const auto [vMin, vMax] = std::minmax({uv[1], uv[3], uv[5], uv[7]});
    const float texelsAcross = (uMax - uMin) * static_cast<float>(texture.width);
    const float texelsUp = (vMax - vMin) * static_cast<float>(texture.height);
    return texelsAcross <= std::fabs(width) * pixelsPer2DUnit.x && texelsUp <= std::fabs(height) * pixelsPer2DUnit.y;
}

}  // namespace

// ---- GuiImageDef ----

void GuiImageDef::Parse(ParconCursor& list) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor values(list.GetList());
        const char* key = KeyOf(values);
        if (!key) continue;
        if (std::strcmp(key, "screenSize") == 0) {
            screenWidth = values.NextInt(true, 0);
            screenHeight = values.NextInt(true, 0);
        } else if (std::strcmp(key, "coords") == 0) {
            for (int32_t& c : coords) c = values.NextInt(true, 0);
        } else if (std::strcmp(key, "fileName") == 0) {
            const char* first = values.NextString(true, "");
            // The word "local" is a marker only when another value follows; that value is then
            // looked up through localTable. Alone, it is taken as the file name itself.
            if (EqualNoCase(first, "local") && values.HasNextValue())
                fileName = localTable.MakePath(values.NextString(true, ""));
            else
                fileName = first;
        }
    }
}

// ---- GuiImage ----

GuiImage::~GuiImage() { Empty(); }

void GuiImage::Empty() {
    ReleaseTexture();
    defs.clear();
}

// Clearing pCurDef along with the texture is what makes the next SelectDef see a changed
// definition and fetch the texture again, even when it chooses the same one.
void GuiImage::ReleaseTexture() {
    pCurDef = nullptr;
    if (pTexture) textureCache.Release(pTexture);
    pTexture = nullptr;
}

// Inserting after entries of equal sum keeps those in the order they were added, and SelectDef
// takes the first that fits, so the earliest one wins. The definitions live on the heap, so
// pCurDef stays valid when the vector grows. def must not be null.
void GuiImage::AddDef(std::unique_ptr<GuiImageDef> def) {
    const int64_t sum = def->SizeSum();
    auto at = std::upper_bound(defs.begin(), defs.end(), sum,
                               [](int64_t s, const std::unique_ptr<GuiImageDef>& d) { return s < d->SizeSum(); });
    defs.insert(at, std::move(def));
}

// Parse is virtual, so an aligned picture sees its own keys here before the common ones. Values
// that are not lists are skipped.
void GuiImage::ParseList(ParconCursor list) {
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor element(list.GetList());
        Parse(element);
    }
}

void GuiImage::Parse(ParconCursor& element) {
    static constexpr ParconKey<GuiImage> kKeys[] = {
        {"name", [](GuiImage& image, ParconCursor& values) { image.name = values.NextString(true, ""); }},
        {"pos",
         [](GuiImage& image, ParconCursor& values) {
             image.pos.x = static_cast<float>(values.NextInt(true, 0));
             image.pos.y = static_cast<float>(values.NextInt(true, 0));
         }},
        {"move",
         [](GuiImage& image, ParconCursor& values) {
             image.move.x = static_cast<float>(values.NextInt(true, 0));
             image.move.y = static_cast<float>(values.NextInt(true, 0));
         }},
        {"size",
         [](GuiImage& image, ParconCursor& values) {
             image.size.x = static_cast<float>(values.NextInt(true, 0));
             image.size.y = static_cast<float>(values.NextInt(true, 0));
         }},
        {"color",
         [](GuiImage& image, ParconCursor& values) {
             // Separate initializers read the values strictly in file order; as function arguments
             // their order would be unspecified. The fourth value may be missing and is then 1.
             const float r = values.NextFloat(true, 0), g = values.NextFloat(true, 0), b = values.NextFloat(true, 0);
             const float a = values.NextFloat(false, 1.0f);
             image.color = PackColor(r, g, b, a);
         }},
        {"alpha", [](GuiImage& image, ParconCursor& values) { image.SetAlpha(values.NextInt(true, 0), 0); }},
        {"noFilter",
         [](GuiImage& image, ParconCursor& values) { image.noFilter = static_cast<float>(values.NextInt(true, 0)); }},
        {"def",
         [](GuiImage& image, ParconCursor& values) {
             auto def = std::make_unique<GuiImageDef>();
             def->Parse(values);
             image.AddDef(std::move(def));
         }},
        {"rotateSpeed", [](GuiImage& image, ParconCursor& values) { image.rotateSpeed = values.NextFloat(true, 0); }},
    };
    // A key entered twice in the table stops the build.
    static_assert(ParconKeysUnique(kKeys));
    if (const char* key = KeyOf(element)) ReadParconKey(kKeys, *this, key, element);
}

// Takes the first definition whose width plus height reaches that of the screen, or the largest
// when none does. With sums 1120, 1792 and 2800, a 1280x720 screen (2000) takes the third; if that
// is 1600x1200, the scale becomes 0.8 across and 0.6 up. Without definitions nothing changes, not
// even the position.
void GuiImage::SelectDef(int32_t screenWidth, int32_t screenHeight, const GuiContainer* window) {
    if (defs.empty()) return;
    const int64_t sum = int64_t{screenWidth} + screenHeight;
    const GuiImageDef* chosen = defs.back().get();
    for (const auto& def : defs) {
        if (def->SizeSum() >= sum) {
            chosen = def.get();
            break;
        }
    }
    // The texture is exchanged only when the choice changes, so repeated calls at one screen size
    // just compute the scale and position again.
    if (chosen != pCurDef) {
        if (pTexture) textureCache.Release(pTexture);
        pTexture = nullptr;
        pCurDef = chosen;
        if (!chosen->fileName.empty()) {
            pTexture = textureCache.Get(0, chosen->fileName.c_str());
            // UpdateUV needs the texture's width and height and gives up while they are 0, so
            // pending loads are carried out before it.
            LoadPendingTextures();
        }
        UpdateUV();
    }
    // A definition without a screen size is drawn for the real one (a zero divisor otherwise).
    const int32_t defWidth = chosen->screenWidth > 0 ? chosen->screenWidth : screenWidth;
    const int32_t defHeight = chosen->screenHeight > 0 ? chosen->screenHeight : screenHeight;
    // Linear filtering is wanted only when the picture is stretched or shrunk; at its design size
    // point sampling keeps the texels exact. A nonzero noFilter forces point sampling in either
    // case.
    filter = noFilter == 0 && (defWidth != screenWidth || defHeight != screenHeight);
    scale.x = defWidth > 0 ? static_cast<float>(screenWidth) / static_cast<float>(defWidth) : 1.0f;
    scale.y = defHeight > 0 ? static_cast<float>(screenHeight) / static_cast<float>(defHeight) : 1.0f;
    PlaceInWindow(window, screenHeight);
}

// The window's position counts up from the bottom of the screen, while screenPos.y counts down
// from the top. With a screen 600 high, a window at y 100 and 200 high, and a scaled pos.y of 20,
// the result is 600 - (100 + 200 - 20) = 320. The size includes crop, so a cropped picture stays
// cropped after a change of screen size.
void GuiImage::PlaceInWindow(const GuiContainer* window, int32_t screenHeight) {
    screenSize = {size.x * scale.x * crop.x, size.y * scale.y * crop.y};
    screenPos = {pos.x * scale.x, pos.y * scale.y};
    moveScaled = {move.x * scale.x, move.y * scale.y};
    if (window) {
        screenPos.x += window->PixelPos().x;
        screenPos.y = static_cast<float>(screenHeight) - (window->PixelPos().y + window->PixelSize().y - screenPos.y);
    }
}

void GuiImage::UpdateUV() {
    if (!pTexture || !pCurDef || pTexture->width <= 0 || pTexture->height <= 0) return;
    const int32_t x1 = pCurDef->coords[2] != 0 ? pCurDef->coords[2] : pTexture->width;
    const int32_t y1 = pCurDef->coords[3] != 0 ? pCurDef->coords[3] : pTexture->height;
    // Cropping moves x0 towards x1: for texels 0 to 100 and a crop of 0.25, x0 becomes 75. The
    // small addition saves products that fall just short of a whole number: 0.29 as a float times
    // 100 is slightly below 29 and would otherwise lose a texel.
    const int32_t x0 = GuiTrunc(static_cast<double>(x1) -
                                std::floor((static_cast<double>(x1) - pCurDef->coords[0]) * crop.x + 0.0001));
    const int32_t y0 = GuiTrunc(static_cast<double>(y1) -
                                std::floor((static_cast<double>(y1) - pCurDef->coords[1]) * crop.y + 0.0001));
    TexRectToQuadUV(uv, x0, y0, x1, y1, pTexture->width, pTexture->height, 0);
}

// Unlike PlaceInWindow, this adds moveScaled to the position. Without convert, screenPos.y is left
// as a height above the bottom of the screen.
void GuiImage::UpdateScreenPos(const GuiContainer* window, bool convert) {
    if (defs.empty() || !window) return;
    screenPos = {pos.x * scale.x + moveScaled.x, pos.y * scale.y + moveScaled.y};
    screenPos.x += window->PixelPos().x;
    const float top = window->PixelPos().y + window->PixelSize().y - screenPos.y;
    screenPos.y = convert ? GuiScreenHeight() - top : top;
}

// Turns the pixel distance back into design units, so that pos stays the source from which later
// placements are computed. With a scale of 2, no moveScaled and screenPos.x at 100, moving to 110
// adds 5 to pos.x. A zero scale is refused because it would divide by zero.
void GuiImage::MoveTo(float x, float y, const GuiContainer* window) {
    if (scale.x == 0 || scale.y == 0) return;
    pos.x += (x - screenPos.x + moveScaled.x) / scale.x;
    pos.y += (y - screenPos.y + moveScaled.y) / scale.y;
    // A picture of an object in no window (a list's tags) is placed on the screen itself, as SelectDef
    // places it: the result is the same pixel point either way.
    screenPos = {pos.x * scale.x, pos.y * scale.y};
    if (window) {
        screenPos.x += window->PixelPos().x;
        screenPos.y = GuiScreenHeight() - (window->PixelPos().y + window->PixelSize().y - screenPos.y);
    }
}

void GuiImage::MoveToWindow(const GuiContainer* oldWindow, const GuiContainer* newWindow) {
    if (oldWindow == newWindow || !newWindow) return;
    // Shifts pos so that the picture keeps its design-space point under the new window. Since y
    // runs down from a window's top edge, the top edges are compared: from an old top at 250 to a
    // new one at 300, pos.y grows by 50. Without an old window, pos is taken as already relative
    // to the new one.
    if (oldWindow) {
        pos.x += oldWindow->DesignPos().x - newWindow->DesignPos().x;
        pos.y += (newWindow->DesignPos().y + newWindow->DesignSize().y) -
                 (oldWindow->DesignPos().y + oldWindow->DesignSize().y);
    }
    screenPos = {pos.x * scale.x + newWindow->PixelPos().x,
                 GuiScreenHeight() - (newWindow->PixelPos().y + newWindow->PixelSize().y - pos.y * scale.y)};
}

// Only the low eight bits of target are kept. A fade starts from the alpha shown now, so a new
// call during a fade continues without a jump. Over ten fixed steps from 0 to 255 the step is 0.1,
// and the first Update gives an alpha of 25.
void GuiImage::SetAlpha(int32_t target, float seconds) {
    targetAlpha = static_cast<uint8_t>(target);
    // The negated comparison also catches not-a-number, which like 0 or a negative time applies
    // the target at once and keeps the division below from using it.
    if (!(seconds >= FrameClock::kFixedStepTime)) alpha = targetAlpha;
    alphaFraction = alpha / 255.0f;
    if (alpha != targetAlpha)
        alphaStep = (static_cast<float>(targetAlpha) - alpha) * FrameClock::kFixedStepTime / seconds / 255.0f;
}

void GuiImage::Update() {
    if (rotateSpeed != 0) angle += rotateSpeed * static_cast<float>(frameClock.actFrameTime);
    if (alpha == targetAlpha) return;
    // When no more than one step remains the target is set directly, so rounding can neither
    // overshoot it nor leave the fade running. The fraction is kept apart from the 8-bit alpha
    // because a slow fade's step can be smaller than 1/255.
    if (std::fabs(targetAlpha / 255.0f - alphaFraction) <= std::fabs(alphaStep)) {
        alpha = targetAlpha;
    } else {
        alphaFraction += alphaStep;
        alpha = static_cast<uint8_t>(std::clamp(GuiTrunc(alphaFraction * 255.0f), 0, 255));
    }
}

// screenPos stays put, so the quad shrinks towards its left edge while UpdateUV keeps the texels
// next to x1. A width of 100 at scale 1 with f 0.25 draws 25 pixels. The size is rounded to whole
// pixels.
void GuiImage::SetScaleX(float f) {
    crop.x = f;
    screenSize.x = static_cast<float>(GuiRoundHalfDown(size.x * scale.x * f));
    UpdateUV();
}

void GuiImage::SetScaleY(float f) {
    crop.y = f;
    screenSize.y = static_cast<float>(GuiRoundHalfDown(size.y * scale.y * f));
    UpdateUV();
}

// A picture with no alpha or no loaded texture costs no device calls.
void GuiImage::Draw(float dx, float dy, float alphaFactor) {
    if (alpha == 0 || !pTexture || pTexture->texture == 0 || !renderDevice) return;
    // This must come before pointSampledWithMips is read below, since it may change that flag.
    SetGuiTextureFilter(filter);
    renderDevice->SetTexture(0, pTexture->texture);
    renderDevice->SetWorldMatrix(&identityMatrix);
    // screenPos.y and dy count downward and the device's y upward: on a screen 600 high, 320
    // becomes 280. Rounding the corner to whole pixels keeps point-sampled texels aligned with the
    // screen.
    const Vector3 corner{static_cast<float>(GuiRoundHalfDown(screenPos.x + dx)),
                         static_cast<float>(GuiRoundHalfDown(GuiScreenHeight() - screenPos.y - dy)), 0};
    const uint32_t colour =
        (static_cast<uint32_t>(GuiTrunc(alpha * static_cast<double>(alphaFactor))) & 0xFF) << 24 | (color & 0xFFFFFF);
    // A software rasterizer picks a mip level for every pixel it samples; where the choice cannot change a
    // pixel it is switched off for the draw.
    const bool withoutMips = pointSampledWithMips && DrawnUnminified(uv, screenSize.x, screenSize.y, *pTexture);
    if (withoutMips) renderDevice->SetTextureStageState(0, kTssMipFilter, kMipNone);
    if (rotateSpeed != 0)
        DrawRotatedRect(&corner, screenSize.x, screenSize.y, angle, colour, uv);
    else
        DrawQuad3D(&corner, screenSize.x, screenSize.y, colour, uv);
    // The mip filter is put back because SetGuiTextureFilter would not send it again while the
    // remembered mode stays the same.
    if (withoutMips) renderDevice->SetTextureStageState(0, kTssMipFilter, kMipPoint);
}

// The caller owns the returned picture.
GuiImage* GuiImage::Clone() const {
    auto* copy = new GuiImage();
    copy->CopyFrom(*this);
    return copy;
}

// The self test matters because Empty would destroy the definitions about to be copied. The
// definitions are duplicated, while the texture is shared by raising its reference count, which
// balances the release each picture makes. pCurDef stays null, since the source's points into the
// source's own definitions; the next SelectDef chooses from the copies.
void GuiImage::CopyFrom(const GuiImage& source) {
    if (&source == this) return;
    Empty();
    name = source.name;
    pos = source.pos;
    size = source.size;
    screenPos = source.screenPos;
    screenSize = source.screenSize;
    move = source.move;
    moveScaled = source.moveScaled;
    pTexture = source.pTexture;
    if (pTexture) ++pTexture->refCount;
    std::copy(std::begin(source.uv), std::end(source.uv), uv);
    for (const auto& def : source.defs) defs.push_back(std::make_unique<GuiImageDef>(*def));
    filter = source.filter;
    alpha = source.alpha;
    scale = source.scale;
    crop = source.crop;
    targetAlpha = source.targetAlpha;
    alphaStep = source.alphaStep;
    alphaFraction = source.alphaFraction;
    rotateSpeed = source.rotateSpeed;
    angle = source.angle;
}

// ---- GuiAlignedImage ----

void GuiAlignedImage::UpdateMarginPixels() {
    // Margins against the top or bottom edge are vertical distances and use the vertical scale;
    // the others use the horizontal one.
    const float s = (align == kTop || align == kBottom) ? scale.y : scale.x;
    marginEdgePix = marginEdge * s;
    marginPix = margin * s;
}

void GuiAlignedImage::SelectDef(int32_t screenWidth, int32_t screenHeight, const GuiContainer* window) {
    // The base call comes first because it sets the scale that the margins are multiplied by.
    GuiImage::SelectDef(screenWidth, screenHeight, window);
    UpdateMarginPixels();
}

void GuiAlignedImage::Parse(ParconCursor& element) {
    const char* key = KeyOf(element);
    if (!key) return;
    if (std::strcmp(key, "align") == 0) {
        const char* word = element.NextString(true, "");
        // The words are compared without regard to case, and an unknown one means left.
        align = EqualNoCase(word, "TOP")      ? kTop
                : EqualNoCase(word, "RIGHT")  ? kRight
                : EqualNoCase(word, "BOTTOM") ? kBottom
                                              : kLeft;
    } else if (std::strcmp(key, "margin") == 0) {
        margin = static_cast<float>(element.NextInt(true, 0));
    } else if (std::strcmp(key, "marginEdge") == 0) {
        marginEdge = static_cast<float>(element.NextInt(true, 0));
    } else {
        GuiImage::Parse(element);
    }
}

GuiImage* GuiAlignedImage::Clone() const {
    auto* copy = new GuiAlignedImage();
    copy->CopyFrom(*this);
    return copy;
}

void GuiAlignedImage::CopyFrom(const GuiImage& source) {
    GuiImage::CopyFrom(source);
    // A plain picture as source has no margins to give, so this picture's own alignment and
    // margins stay as they are.
    if (const auto* aligned = dynamic_cast<const GuiAlignedImage*>(&source)) {
        align = aligned->align;
        marginEdge = aligned->marginEdge;
        margin = aligned->margin;
        marginEdgePix = aligned->marginEdgePix;
        marginPix = aligned->marginPix;
    }
}

// ---- GuiImageList ----

namespace {

// Must order names exactly as the list is sorted, without regard to case. It dereferences the
// element, which is why Add turns null pictures away.
int CompareImageName(const void* key, const void* element) {
    const GuiImage* image = static_cast<const std::unique_ptr<GuiImage>*>(element)->get();
    return CompareNoCase(*static_cast<const std::string*>(key), image->name);
}

}  // namespace

// The element lists are read before Add because the name among them decides the picture's place.
void GuiImageList::Parse(ParconCursor list) {
    auto image = std::make_unique<GuiImage>();
    image->ParseList(list);
    Add(std::move(image));
}

void GuiImageList::Add(std::unique_ptr<GuiImage> image) {
    if (!image) return;
    int index = 0;
    // Whether or not the name is found, index is used as the insertion point, so pictures may
    // share a name. Changing a picture's name after this would break the order that Find searches
    // by.
    BinarySearch(images.data(), static_cast<int>(images.size()), sizeof(images[0]), &image->name, CompareImageName,
                 &index);
    images.insert(images.begin() + index, std::move(image));
}

GuiImage* GuiImageList::Find(const char* name) const {
    if (!name) return nullptr;
    const std::string key = name;
    int index = 0;
    if (!BinarySearch(images.data(), static_cast<int>(images.size()), sizeof(images[0]), &key, CompareImageName,
                      &index))
        return nullptr;
    return images[static_cast<size_t>(index)].get();
}

void GuiImageList::CopyFrom(const GuiImageList& source) {
    if (&source == this) return;
    Clear();
    for (const auto& image : source.images) {
        // The source is already sorted, so appending in its order keeps this list sorted without a
        // search.
        auto copy = std::make_unique<GuiImage>();
        copy->CopyFrom(*image);
        images.push_back(std::move(copy));
    }
}

void GuiImageList::Update() {
    for (auto& image : images) image->Update();
}

// Pictures are drawn in name order, not in the order the file lists them.
void GuiImageList::Draw(float dx, float dy, float alphaFactor) {
    for (auto& image : images) image->Draw(dx, dy, alphaFactor);
}

void GuiImageList::SelectDef(int32_t screenWidth, int32_t screenHeight, const GuiContainer* window) {
    for (auto& image : images) image->SelectDef(screenWidth, screenHeight, window);
}

void GuiImageList::UpdateScreenPos(const GuiContainer* window, bool convert) {
    for (auto& image : images) image->UpdateScreenPos(window, convert);
}

void GuiImageList::MoveTo(float x, float y, const GuiContainer* window) {
    for (auto& image : images) image->MoveTo(x, y, window);
}

void GuiImageList::MoveToWindow(const GuiContainer* oldWindow, const GuiContainer* newWindow) {
    for (auto& image : images) image->MoveToWindow(oldWindow, newWindow);
}

void GuiImageList::SetPos(float x, float y) {
    for (auto& image : images) image->SetPos(x, y);
}

void GuiImageList::SetRGB(uint32_t rgb) {
    for (auto& image : images) image->SetRGB(rgb);
}

void GuiImageList::ReleaseTextures() {
    for (auto& image : images) image->ReleaseTexture();
}

void GuiImageList::SetAlpha(const char* name, int32_t alpha, float seconds, bool hideAllWhenMissing) {
    if (!name) {
        for (auto& image : images) image->SetAlpha(alpha, seconds);
        return;
    }
    const GuiImage* named = Find(name);
    if (!named && !hideAllWhenMissing) return;
    // Pictures are compared by address, so of several with the same name only the one Find
    // returned is shown. When none was found, named is null and every picture fades to 0.
    for (auto& image : images) image->SetAlpha(image.get() == named ? alpha : 0, seconds);
}

// A null name addresses every picture, and an unknown one changes nothing; the two scale setters
// below follow the same rule.
void GuiImageList::SetColor(const char* name, uint32_t argb) {
    if (!name) {
        for (auto& image : images) image->color = argb;
    } else if (GuiImage* image = Find(name)) {
        image->color = argb;
    }
}

void GuiImageList::SetScaleX(const char* name, float f) {
    if (!name) {
        for (auto& image : images) image->SetScaleX(f);
    } else if (GuiImage* image = Find(name)) {
        image->SetScaleX(f);
    }
}

void GuiImageList::SetScaleY(const char* name, float f) {
    if (!name) {
        for (auto& image : images) image->SetScaleY(f);
    } else if (GuiImage* image = Find(name)) {
        image->SetScaleY(f);
    }
}

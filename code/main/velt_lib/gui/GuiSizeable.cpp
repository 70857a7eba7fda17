/*
 * Lays out windows around rectangles worked out at run time. A rectangle in screen pixels is
 * divided by the window's scale into design units, the frame and outline are placed in those
 * units, and Resize turns them back into pixels, so the scale has to fit the current device
 * beforehand. A row dialog is filled first, then measured with MinWidth and MinHeight, and last
 * given its rectangle, which places the frame and then the rows inside it. Copying carries over
 * the frame and plain settings, not the rows or the window's objects.
 */
#include "gui/GuiSizeable.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/CaseFold.h"
#include "foundation/Geometry.h"
#include "foundation/Keyboard.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "gui/GuiManager.h"
#include "gui_kit/GuiLabel.h"

namespace {

// Without a render device the fallback size stands in, so a window can be loaded and laid out
// before there is a screen.
int32_t DeviceWidth() {
    return renderDevice ? static_cast<int32_t>(renderDevice->width) : GuiWindow::kFallbackScreenWidth;
}
int32_t DeviceHeight() {
    return renderDevice ? static_cast<int32_t>(renderDevice->height) : GuiWindow::kFallbackScreenHeight;
}

// A picture of one file drawn for one design screen.
class FilePicture : public GuiImage {
public:
    // Exactly one def is added here, which is what lets Def() take the front one without a check.
    FilePicture(const char* fileName, int32_t screenWidth, int32_t screenHeight) {
        auto def = std::make_unique<GuiImageDef>();
        def->fileName = fileName;
        def->screenWidth = screenWidth;
        def->screenHeight = screenHeight;
        AddDef(std::move(def));
    }
    GuiImageDef& Def() { return *defs.front(); }
};

}  // namespace

// ---------------------------------------------------------------- the frame window

bool GuiSizeable::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    // The order must match FramePart, because the index found here is used directly as the index
    // into frame.
    static constexpr const char* kPartKeys[kParts] = {"fr_lt", "fr_lb", "fr_rt", "fr_rb",
                                                      "fr_l",  "fr_r",  "fr_t",  "fr_b"};
    for (int i = 0; i < kParts; ++i) {
        if (std::strcmp(k, kPartKeys[i]) != 0) continue;
        // As every picture: drawn once its "alpha" key gives it an alpha.
        frame[i].ParseList(key);
        return true;
    }
    if (std::strcmp(k, "frameSize") == 0) {
        frameSize = static_cast<float>(key.NextInt(true, 0));
    } else if (std::strcmp(k, "bkgColor") == 0) {
        float c[4];
        for (float& channel : c) channel = key.NextFloat(true, 0);
        bkgColor = PackColor(c[0], c[1], c[2], c[3]);
    } else if (std::strcmp(k, "ps") == 0) {
        // The layout uses the frameSize read so far, so in a file "frameSize" has to come before
        // "ps" to count in it.
        float r[4];
        for (float& v : r) v = key.NextFloat(true, 0);
        Resize(DeviceWidth(), DeviceHeight(), false);
        LayoutFrame(r[0], r[1], r[2], r[3]);
    } else {
        return GuiWindow::ParseKeyword(key);
    }
    return true;
}

// The first Resize gives the window its scale, which SetScreenRect divides by.
void GuiSizeable::AfterLoad() {
    GuiWindow::AfterLoad();
    Resize(DeviceWidth(), DeviceHeight(), false);
}

void GuiSizeable::LayoutFrame(float x, float y, float w, float h) {
    const float f = frameSize;
    // The corners need two frame sizes in both directions. With frameSize 16 a requested width of
    // 10 becomes 32, and the straight edges between the corners shrink to the 2 units of overlap.
    const float W = std::max(w, 2 * f), H = std::max(h, 2 * f);
    size = {W, H};
    const int32_t dw = DeviceWidth(), dh = DeviceHeight();
    for (GuiImage& picture : frame) picture.SelectDef(dw, dh, this);
    struct Place {
        float x, y, w, h;
    };
    // In FramePart order. The table reads with y as a picture's lower side, counted down from the
    // window's top. The edges reach one unit into both neighbouring corners so that rounding
    // leaves no gap: with f = 16 and H = 100 the left edge has y 85 and height 70, covering 15 to
    // 85, while the corners cover 0 to 16 and 84 to 100.
    const Place places[kParts] = {
        {0, f, f, f},                              // left-top
        {0, H, f, f},                              // left-bottom
        {W - f, f, f, f},                          // right-top
        {W - f, H, f, f},                          // right-bottom
        {0, (H - f) + 1, f, (H - 2 * f) + 2},      // left edge
        {W - f, (H - f) + 1, f, (H - 2 * f) + 2},  // right edge
        {f - 1, f, (W - 2 * f) + 2, f},            // top edge
        {f - 1, H, (W - 2 * f) + 2, f},            // bottom edge
    };
    for (int i = 0; i < kParts; ++i) {
        GuiImage& picture = frame[i];
        const Place& p = places[i];
        picture.size = {p.w, p.h};
        picture.SetPos(p.x, p.y);
        // The corners show their texture once; the edges repeat it every frameSize units.
        const int32_t texture = std::max(GuiTrunc(f), 1);
        // The texture side passed is at least 1, so a frameSize of 0 does not ask for a repeat of
        // zero length.
        TexRectToQuadUV(picture.uv, 0, 0, GuiTrunc(p.w), GuiTrunc(p.h), texture, texture, 0);
    }
    // Position, size and outline must be in place before Resize, which computes the pixel values
    // from them.
    screenPos = {x, y};
    SetPoints({{0, 0}, {0, H}, {W, H}, {W, 0}});
    Resize(dw, dh, false);
    // The selection at the start ran with the old sizes and scale; it is repeated now that the
    // pictures and the window have their final ones.
    for (GuiImage& picture : frame) picture.SelectDef(dw, dh, this);
}

// At scale 2 a width of 300 pixels becomes 150 design units. A scale of 0 counts as 1 to avoid
// dividing by zero.
void GuiSizeable::SetScreenRect(float x, float y, float w, float h) {
    const float sx = scale.x != 0 ? scale.x : 1.0f, sy = scale.y != 0 ? scale.y : 1.0f;
    LayoutFrame(x / sx, y / sy, w / sx, h / sy);
}

// The background goes first, drawn in 2 pixels from each side, then the frame over it. The frame
// pictures are not in the window's image list, so they are drawn here before the base draws its
// images and objects on top.
void GuiSizeable::Render() {
    GuiFillQuad(pixPos.x + 2, pixPos.y + 2, pixSize.x - 4, pixSize.y - 4, bkgColor);
    for (GuiImage& picture : frame) picture.Draw(0, 0, 1.0f);
    GuiWindow::Render();
}

// Builds the same class, since the base version would give a plain GuiWindow without a frame. The
// caller owns the copy.
GuiWindow* GuiSizeable::Clone() const {
    auto* copy = new GuiSizeable();
    copy->CopyFrom(*this);
    return copy;
}

// A source of another kind gives just its window part; the kind test must come before the cast.
void GuiSizeable::CopyFrom(const GuiWindow& source) {
    GuiWindow::CopyFrom(source);
    if (&source == this || !source.IsKind(kGuiWindowSizeable)) return;
    const auto& sizeable = static_cast<const GuiSizeable&>(source);
    for (int i = 0; i < kParts; ++i) frame[i].CopyFrom(sizeable.frame[i]);
    bkgColor = sizeable.bkgColor;
    frameSize = sizeable.frameSize;
}

// ---------------------------------------------------------------- the text view

bool GuiTextView::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    // The keyword has to match exactly, its word in whatever case. An unknown word leaves control
    // as it was, yet the key counts as read.
    if (!k || std::strcmp(k, "control") != 0) return GuiWindow::ParseKeyword(key);
    const char* word = key.NextString(true, "");
    if (EqualNoCase(word, "click")) control = kControlClick;
    if (EqualNoCase(word, "full")) control = kControlFull;
    if (EqualNoCase(word, "none")) control = kControlNone;
    return true;
}

// ---------------------------------------------------------------- the picture window

void GuiTextPicture::Set(const char* newName, float x, float y, float w, float h, const char* pictureFile,
                         uint32_t background, uint32_t fitBits) {
    images.Clear();
    bkgColor = background;
    fit = fitBits;
    const int32_t dw = DeviceWidth(), dh = DeviceHeight();
    // The design screen is set equal to the device, with scale 1, so design units and pixels are
    // the same for this window.
    screenPos = pixPos = {x, y};
    size = pixSize = {w, h};
    screenSize[0] = curScreenSize[0] = dw;
    screenSize[1] = curScreenSize[1] = dh;
    scale = {1, 1};
    SetPoints({{0, 0}, {0, h}, {w, h}, {w, 0}});
    // Without a file the window stays a plain background, and its name is left alone.
    if (!pictureFile) return;
    SetName(newName ? newName : pictureFile);
    auto picture = std::make_unique<FilePicture>(pictureFile, dw, dh);
    // No "alpha" key is read for this picture, so it is made opaque by hand; it is then selected
    // so that its texture's own size can be asked for.
    picture->alpha = 255;
    picture->SelectDef(dw, dh, this);
    const TextureEntry* texture = picture->Texture();
    if (texture && texture->width > 0 && texture->height > 0) {
        const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
        float drawnW = tw, drawnH = th;
        if (fit & kStretchWidth) drawnW = w;
        if (fit & kStretchHeight) drawnH = h;
        // The proportions are kept; the width wins when both are asked for.
        if (fit & kStretchWidth)
            drawnH = th * drawnW / tw;
        else if (fit & kStretchHeight)
            drawnW = tw * drawnH / th;
        if (drawnW > 0 && drawnH > 0) {
            // The picture keeps its texture's size and is scaled through the design screen of its
            // def. A 512 x 256 texture stretched to a width of 800 is drawn 800 x 400, so kx and
            // ky are 0.64; on a 1600 x 900 device the def's screen becomes 1024 x 576, which
            // scales 512 back up to 800. The position is multiplied by the same factors to cancel
            // out.
            const float kx = tw / drawnW, ky = th / drawnH;
            picture->size = {tw, th};
            picture->SetPos(((w - drawnW) / 2 + x) * kx, ((y + h) - (h - drawnH) / 2) * ky);
            picture->Def().screenWidth = GuiTrunc(static_cast<float>(dw) * kx);
            picture->Def().screenHeight = GuiTrunc(static_cast<float>(dh) * ky);
            picture->SelectDef(curScreenSize[0], curScreenSize[1], this);
        }
    }
    images.Add(std::move(picture));
    DeleteOnClose();
}

void GuiTextPicture::Render() {
    // Colour 0 means no background.
    if (bkgColor != 0) GuiFillQuad(pixPos.x, pixPos.y, pixSize.x, pixSize.y, bkgColor);
    GuiWindow::Render();
}

GuiWindow* GuiTextPicture::Clone() const {
    auto* copy = new GuiTextPicture();
    copy->CopyFrom(*this);
    return copy;
}

// The base copy brings no images, so a clone has the background and fit bits but no picture until
// Set is called on it.
void GuiTextPicture::CopyFrom(const GuiWindow& source) {
    GuiWindow::CopyFrom(source);
    if (&source == this || !source.IsKind(kGuiWindowTextPicture)) return;
    const auto& picture = static_cast<const GuiTextPicture&>(source);
    bkgColor = picture.bkgColor;
    fit = picture.fit;
}

// ---------------------------------------------------------------- the row dialog

void GuiCloseCommand::Execute() {
    // SetCommand fills in the button; a command without a button, window or manager does nothing.
    GuiWindow* window = button ? button->Window() : nullptr;
    if (window && window->Manager()) window->Manager()->ShowWindow(window, false);
}

void GuiRowButton::FireClick() {
    // The command may delete the window and this button with it: not before the update is over.
    GuiManager* manager = Window() && Window()->Manager() ? Window()->Manager() : nullptr;
    // The guard is declared outside the if so that it lasts until the function ends, past the
    // command as well as the button's own click handling.
    std::unique_ptr<GuiManager::Busy> busy;
    if (manager) busy = std::make_unique<GuiManager::Busy>(*manager);
    GuiButton::FireClick();
    if (command) command->Execute();
}

// The old command is deleted here, so a command must not replace itself from its own Execute. Null
// takes the command away.
void GuiRowButton::SetCommand(std::unique_ptr<GuiRowCommand> newCommand) {
    command = std::move(newCommand);
    if (command) command->button = this;
}

void GuiRowDialog::Release() {
    GuiSizeable::Release();
    // The base has just deleted the labels these rows point to.
    rows.clear();
}

bool GuiRowDialog::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (!k) return false;
    // Both spacings are in design units and get multiplied by the scale when the dialog is
    // measured and laid out.
    if (std::strcmp(k, "itemSpace") == 0)
        itemSpace = key.NextFloat(true, 0);
    else if (std::strcmp(k, "stMarginSize") == 0)
        stMarginSize = key.NextFloat(true, 0);
    else
        return GuiSizeable::ParseKeyword(key);
    return true;
}

GuiWindow* GuiRowDialog::Clone() const {
    auto* copy = new GuiRowDialog();
    copy->CopyFrom(*this);
    return copy;
}

void GuiRowDialog::CopyFrom(const GuiWindow& source) {
    // The frame only: rows, itemSpace and stMarginSize stay this dialog's.
    GuiSizeable::CopyFrom(source);
}

// The window takes ownership of the row, while rows keeps plain pointers in the order added; that
// order is needed for the layout because the window sorts its objects by name. A colour or size of
// 0 means the dialog's own, and extra is added to the gap below the row.
GuiLabel* GuiRowDialog::AddRow(int kind, const char* text, uint32_t colour, float fontSizeOfRow, float extra) {
    auto object = kind == kRowButton ? std::unique_ptr<GuiLabel>(new GuiRowButton()) : std::make_unique<GuiLabel>();
    GuiLabel* row = object.release();
    AddObject(row);
    row->fontColor = colour != 0 ? colour : fontColor;
    row->fontSize = fontSizeOfRow != 0 ? fontSizeOfRow : fontSize;
    row->fontOffset = fontOffset;
    row->align = GuiLabel::kAlignCentre;
    row->SetText(text ? text : "");
    rows.push_back({row, extra});
    return row;
}

GuiRowButton* GuiRowDialog::AddCancelRow() {
    const char* text = localTable.Get("c.cancel", true);
    // The cast holds because kRowButton makes AddRow create a GuiRowButton.
    auto* cancel = static_cast<GuiRowButton*>(AddRow(kRowButton, text ? text : "", 0xFFFFFFFF, 0.55f, 0.0f));
    cancel->SetCommand(std::make_unique<GuiCloseCommand>());
    cancel->SetKindModal(GuiButton::kModalCancel);
    static const int kEsc = Keyboard::KeyCode("esc");
    cancel->Shortcut().SetKey(kEsc);
    return cancel;
}

float GuiRowDialog::RowSize(const Row& row) const {
    return row.object->fontSize != 0 ? row.object->fontSize : fontSize;
}

// Text widths count as pixels already, so only the margins and the frame are scaled. Without a
// font the text adds nothing.
float GuiRowDialog::MinWidth() const {
    float widest = 0;
    for (const Row& row : rows)
        if (cFont)
            widest = std::max(widest,
                              cFont->TextWidth(row.object->fontOffset, "%s", row.object->text.c_str()) * RowSize(row));
    return std::max(2 * stMarginSize * scale.x + widest, 2 * frameSize * scale.x);
}

// Gaps lie between rows, so the last row's extra is not counted. Two rows of 10 pixels with
// itemSpace 4 and margin 10 at scale 1 need 10 + 4 + 10 + 20 = 44.
float GuiRowDialog::MinHeight() const {
    const float lineH = cFont ? cFont->Height() : 0.0f;
    float sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) sum += (rows[i - 1].extra + itemSpace) * scale.y;
        sum += lineH * RowSize(rows[i]);
    }
    sum += 2 * stMarginSize * scale.y;
    return std::max(sum, 2 * frameSize * scale.y);
}

void GuiRowDialog::SetScreenRect(float x, float y, float w, float h) {
    // The frame comes first: it sets the pixPos and pixSize that the rows are placed from.
    GuiSizeable::SetScreenRect(x, y, w, h);
    if (rows.empty()) return;
    const float sx = scale.x != 0 ? scale.x : 1.0f, sy = scale.y != 0 ? scale.y : 1.0f;
    const float mx = stMarginSize * scale.x, my = stMarginSize * scale.y;
    const float rowX = pixPos.x + mx;
    // The cursor runs down from the top margin with y upward. For a dialog at y 100 that is 44
    // high with margin 10 it starts at 134, and a first row of 10 ends at 124.
    float cursor = pixPos.y + pixSize.y - my;
    const float textWidth = w / sx - 2 * stMarginSize;
    const float lineH = cFont ? cFont->Height() : 0.0f;
    const float H = GuiScreenHeight();
    for (const Row& row : rows) {
        const float rowH = lineH * RowSize(row);
        cursor -= rowH;
        // Both sides in design units: the row's box is as high on the screen as the line it holds.
        row.object->SetDesignSize({textWidth, rowH / sy});
        row.object->Resize(curScreenSize[0], curScreenSize[1], screenSize[0], screenSize[1]);
        // MoveTo on a row takes y downward, so the cursor is flipped: 124 on a screen 600 high
        // becomes 476.
        row.object->MoveTo(rowX, H - cursor);
        cursor -= (itemSpace + row.extra) * scale.y;
    }
}

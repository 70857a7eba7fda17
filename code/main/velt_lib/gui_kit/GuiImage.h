#pragma once
// The pictures of GUI windows and objects. A picture has one or more definitions, each a texture rectangle
// drawn for one design screen size; the one nearest the real screen is used, scaled to it. A picture is
// placed in design units of its window (its lower-left corner, y downward from the window's top edge),
// fades towards a target alpha, may be tinted, cropped and turned, and draws as one quad in 2D.
// GuiAlignedImage is the picture an object keeps against one of its edges ("imgIn"); GuiImageList is the
// name-sorted set of pictures of a window or object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GuiContainer;
class ParconCursor;
struct TextureEntry;

struct GuiVec2 {
    float x = 0, y = 0;
};

// The render device's height and width in pixels; 0 without a device.
float GuiScreenHeight();
float GuiScreenWidth();
// Float to int for pixel positions: truncated toward zero, or rounded to the nearest with halves down;
// values outside the int range (and not-a-number) are held at its ends (0 for not-a-number).
int32_t GuiTrunc(double v);
// A plain quad of the colour, untextured, its bottom-left corner at device (x, y), y upward.
void GuiFillQuad(float x, float y, float w, float h, uint32_t colour);
int32_t GuiRoundHalfDown(double v);
// The texture filter mode 2D drawing last set (shared by pictures and label texts): sets the device's
// stage-0 filters when it changes.
void SetGuiTextureFilter(bool filter);
// Forgets the mode last set: the next draw sets the filters again (a new device, a test's fresh states).
void ResetGuiTextureFilter();

// One "def" of a picture: the texture rectangle drawn for one design screen size.
struct GuiImageDef {
    std::string fileName;  // empty: none
    int32_t screenWidth = 0, screenHeight = 0;
    int32_t coords[4] = {};  // x0, y0, x1, y1 in texels; x1 or y1 of 0: the texture's width or height

    // The element lists of a "def" list after the key.
    void Parse(ParconCursor& list);
    // In 64 bits: any two sizes a file gives add up.
    int64_t SizeSum() const { return int64_t{screenWidth} + screenHeight; }
};

class GuiImage {
public:
    GuiImage() = default;
    // Gives the texture back.
    virtual ~GuiImage();
    GuiImage(const GuiImage&) = delete;
    GuiImage& operator=(const GuiImage&) = delete;

    // Picks the definition for the real screen size and places the picture in window (may be null).
    virtual void SelectDef(int32_t screenWidth, int32_t screenHeight, const GuiContainer* window);
    // One element list of the picture's list: its first atom is the key; unknown keys are skipped.
    virtual void Parse(ParconCursor& element);
    virtual void Draw(float dx, float dy, float alphaFactor);
    // The owner object moved its lower-left corner to pixel (x, y) (y downward).
    virtual void MoveTo(float x, float y, const GuiContainer* window);
    virtual GuiImage* Clone() const;
    virtual void CopyFrom(const GuiImage& source);
    // Places the picture again in its window; convert turns y into the device's upward y.
    virtual void UpdateScreenPos(const GuiContainer* window, bool convert);

    // Every element list after the cursor's position, handed to Parse.
    void ParseList(ParconCursor list);
    // Fades to target over seconds (below one step: at once).
    void SetAlpha(int32_t target, float seconds);
    // Once per frame: rotation and fade.
    void Update();
    void SetRGB(uint32_t rgb) { color = (color & 0xFF000000u) | (rgb & 0xFFFFFFu); }
    // Shows the fraction f of the width (height) next to x1 (y1).
    void SetScaleX(float f);
    void SetScaleY(float f);
    void SetPos(float x, float y) { pos = {x, y}; }
    void MoveToWindow(const GuiContainer* oldWindow, const GuiContainer* newWindow);
    // Gives the texture back; the next SelectDef fetches it again.
    void ReleaseTexture();
    void UpdateUV();
    const GuiImageDef* CurrentDef() const { return pCurDef; }
    const std::vector<std::unique_ptr<GuiImageDef>>& Defs() const { return defs; }
    TextureEntry* Texture() const { return pTexture; }

    std::string name;  // empty: none
    GuiVec2 pos, size;
    GuiVec2 screenPos, screenSize;
    GuiVec2 move, moveScaled;
    float uv[8] = {};
    bool filter = false;
    uint8_t alpha = 0;  // invisible until a key or code gives it one
    GuiVec2 scale{1, 1};
    GuiVec2 crop{1, 1};
    uint8_t targetAlpha = 0;
    float alphaStep = 0;
    float alphaFraction = 0;
    float noFilter = 0;
    uint32_t color = 0xFFFFFFFF;  // only red, green and blue are drawn
    float rotateSpeed = 0;        // degrees per second
    float angle = 0;

    // One more definition, kept in the order of screen size (a face given to a list line).
    void AddDef(std::unique_ptr<GuiImageDef> def);

protected:
    // Frees the definitions and the texture.
    void Empty();
    // The pixel position after a definition was chosen (scale set), in the window when given.
    void PlaceInWindow(const GuiContainer* window, int32_t screenHeight);

    TextureEntry* pTexture = nullptr;
    std::vector<std::unique_ptr<GuiImageDef>> defs;  // sorted by screen width + height
    const GuiImageDef* pCurDef = nullptr;
};

// A picture kept against one edge of its object.
class GuiAlignedImage : public GuiImage {
public:
    static constexpr int32_t kLeft = 2, kRight = 4, kTop = 8, kBottom = 16;

    void SelectDef(int32_t screenWidth, int32_t screenHeight, const GuiContainer* window) override;
    void Parse(ParconCursor& element) override;
    GuiImage* Clone() const override;
    void CopyFrom(const GuiImage& source) override;

    int32_t align = kLeft;
    float marginEdge = 0;
    float margin = 0;
    float marginEdgePix = 0, marginPix = 0;

private:
    void UpdateMarginPixels();
};

// The pictures of a window or object, sorted by name without regard to case; it owns them.
class GuiImageList {
public:
    GuiImageList() = default;
    ~GuiImageList() { Clear(); }
    GuiImageList(const GuiImageList&) = delete;
    GuiImageList& operator=(const GuiImageList&) = delete;

    // The "img" key: a new picture from the element lists after the cursor's position.
    void Parse(ParconCursor list);
    // Takes the picture, inserted by name.
    void Add(std::unique_ptr<GuiImage> image);
    GuiImage* Find(const char* name) const;
    // Plain copies of the source's pictures in place of its own.
    void CopyFrom(const GuiImageList& source);
    void Clear() { images.clear(); }
    void Update();
    void Draw(float dx, float dy, float alphaFactor);
    void SelectDef(int32_t screenWidth, int32_t screenHeight, const GuiContainer* window);
    void UpdateScreenPos(const GuiContainer* window, bool convert);
    void MoveTo(float x, float y, const GuiContainer* window);
    void MoveToWindow(const GuiContainer* oldWindow, const GuiContainer* newWindow);
    void SetPos(float x, float y);
    void SetRGB(uint32_t rgb);
    void ReleaseTextures();
    // Without a name every picture fades to alpha; with one the named picture fades to alpha and the others
    // to 0, unless no picture has the name and hideAllWhenMissing is false (then nothing happens).
    void SetAlpha(const char* name, int32_t alpha, float seconds, bool hideAllWhenMissing);
    void SetColor(const char* name, uint32_t argb);
    void SetScaleX(const char* name, float f);
    void SetScaleY(const char* name, float f);

    size_t Count() const { return images.size(); }
    GuiImage* At(size_t i) const { return images[i].get(); }

private:
    std::vector<std::unique_ptr<GuiImage>> images;
};

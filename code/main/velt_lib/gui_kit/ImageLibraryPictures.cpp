// The image library's GUI pictures: a named picture of the library (a face) shown in a window.

#include <memory>

#include "graphics/ImageLibrary.h"
#include "graphics/TextureCache.h"
#include "gui_kit/GuiImage.h"

namespace {

// Shared by both picture kinds, so lookup and setup stay the same for them. A name the library
// lacks, or an entry without a name, gives null and no picture is made; otherwise the caller owns
// the result.
template <class PictureT>
std::unique_ptr<PictureT> MakePicture(const ImageLibrary& library, const char* name, float width, float height,
                                      int32_t referenceWidth, int32_t referenceHeight) {
    const TextureEntry* entry = library.Find(name);
    if (!entry || !entry->name) return nullptr;
    auto picture = std::make_unique<PictureT>();
    ImageLibrary::SetupGuiImage(*picture, *entry, width, height, referenceWidth, referenceHeight);
    return picture;
}

}  // namespace

void ImageLibrary::SetupGuiImage(GuiImage& picture, const TextureEntry& entry, float width, float height,
                                 int32_t referenceWidth, int32_t referenceHeight) {
    // Placed by its lower-left corner: its top-left at the origin until its owner places it.
    picture.size = {width, height};
    // With y downward, the lower-left corner sits one height below the top: a picture 64 high gets
    // y 64 and spans 0 to 64.
    picture.pos = {0, height};
    picture.SetAlpha(255, 0);
    auto def = std::make_unique<GuiImageDef>();
    // MakePicture turns nameless entries away already; this covers direct callers, since a
    // std::string must not be built from null.
    def->fileName = entry.name ? entry.name : "";
    def->screenWidth = referenceWidth;
    def->screenHeight = referenceHeight;
    picture.AddDef(std::move(def));
    // The def has to be added before this, or there would be none to select. Selection uses the
    // current GUI screen size, not the reference size stored in the def.
    picture.SelectDef(static_cast<int32_t>(GuiScreenWidth()), static_cast<int32_t>(GuiScreenHeight()), nullptr);
}

std::unique_ptr<GuiImage> ImageLibrary::CreateGuiImage(const char* name, float width, float height,
                                                       int32_t referenceWidth, int32_t referenceHeight) const {
    return MakePicture<GuiImage>(*this, name, width, height, referenceWidth, referenceHeight);
}

std::unique_ptr<GuiAlignedImage> ImageLibrary::CreateAlignedGuiImage(const char* name, float width, float height,
                                                                     int32_t referenceWidth,
                                                                     int32_t referenceHeight) const {
    return MakePicture<GuiAlignedImage>(*this, name, width, height, referenceWidth, referenceHeight);
}

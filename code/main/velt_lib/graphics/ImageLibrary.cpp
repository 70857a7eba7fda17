/*
 * Keeps named pictures sorted by name, so that adding and finding share one binary search and one
 * comparison. Each picture holds a texture cache reference from Set until its destructor releases
 * it.
 */
#include "graphics/ImageLibrary.h"

#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "foundation/Paths.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "platform/files/PathResolver.h"

ImageLibrary faceImages;
ImageLibrary balloonImages;

namespace {

// The key is the bare name, but the element is an array slot holding a pointer, hence the extra
// dereference.
int CompareImageName(const void* key, const void* element) {
    return CompareNoCase(static_cast<const char*>(key), (*static_cast<const NamedImage* const*>(element))->name);
}

}  // namespace

NamedImage::~NamedImage() { textureCache.Release(texture); }

void NamedImage::Set(const char* path) {
    texture = textureCache.Get(0, path);
    name = FileNamePart(path, false);
}

void ImageLibrary::AddImage(const char* path) {
    auto* pImage = new NamedImage;
    pImage->Set(path);
    int index = 0;
    // Only the position matters here; a name already present is inserted again.
    BinarySearch(images.data, images.count, sizeof(void*), pImage->name.c_str(), CompareImageName, &index);
    void* element = pImage;
    images.Insert(index, &element, 1);
}

void ImageLibrary::Add(const char* path) {
    std::vector<std::string> files;
    // The mask leaves directories out of the matches.
    if (ListFiles(path, ~uint32_t{kFileAttributeDirectory}, &files) > 0) {
        for (const std::string& file : files) AddImage(StripExtension(file).c_str());
    } else {
        AddImage(path);
    }
    LoadPendingTextures();
}

TextureEntry* ImageLibrary::Find(const char* name) const {
    int index = 0;
    if (!name || !BinarySearch(images.data, images.count, sizeof(void*), name, CompareImageName, &index)) {
        return nullptr;
    }
    return static_cast<NamedImage*>(images[index])->texture;
}

bool ImageLibrary::Draw(const char* name, const Vector3& position, float width, float height) const {
    const TextureEntry* picture = Find(name);
    if (!picture) return false;
    // Without a device a known name still answers true, so callers can tell it from an unknown
    // one.
    if (!renderDevice) return true;
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->SetTexture(0, picture->texture);
    DrawUprightQuadOneColor(&position, width, height, 0xFFFFFFFF, nullptr);
    return true;
}

void ImageLibrary::Free() {
    // The array holds bare pointers, so the pictures must be deleted before it is emptied.
    for (int i = 0; i < images.count; ++i) delete static_cast<NamedImage*>(images[i]);
    images.Free();
}

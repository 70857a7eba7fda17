#pragma once
// Pictures known by a short name (the file name of a texture path without folder and extension): the
// portraits of dialogs and quests (faceImages) and the pictures drawn above characters (balloonImages).

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PtrArray.h"

class GuiAlignedImage;
class GuiImage;
struct TextureEntry;
struct Vector3;

struct NamedImage {
    NamedImage() = default;
    ~NamedImage();
    NamedImage(const NamedImage&) = delete;
    NamedImage& operator=(const NamedImage&) = delete;

    // Takes a reference to the texture at path and names the picture after the path's file name.
    void Set(const char* path);

    std::string name;
    TextureEntry* texture = nullptr;
};

class ImageLibrary {
public:
    ImageLibrary() = default;
    ~ImageLibrary() { Free(); }
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // Adds the picture at path (a texture path without extension), keeping the list sorted by name.
    void AddImage(const char* path);
    // Treats path as a file pattern: adds every file it matches (without its extension), or path itself
    // when it matches none; then loads the textures.
    void Add(const char* path);
    // The texture of the picture of that name (ASCII case ignored), or null.
    TextureEntry* Find(const char* name) const;
    // Draws the named picture width x height world units, standing upright on the point and turned to the
    // game camera; false (nothing drawn) for an unknown name.
    bool Draw(const char* name, const Vector3& position, float width, float height) const;

    // GUI pictures of the named picture, width x height design units on a design screen of the reference
    // size, owned by the caller; null for an unknown name. The GUI library builds them (its pictures are its
    // own), in gui_kit/ImageLibraryPictures.cpp.
    std::unique_ptr<GuiImage> CreateGuiImage(const char* name, float width, float height, int32_t referenceWidth,
                                             int32_t referenceHeight) const;
    std::unique_ptr<GuiAlignedImage> CreateAlignedGuiImage(const char* name, float width, float height,
                                                           int32_t referenceWidth, int32_t referenceHeight) const;
    // Makes picture show the entry's texture: fully opaque at once, its one definition for the reference
    // screen, the definition chosen for the render device's screen.
    static void SetupGuiImage(GuiImage& picture, const TextureEntry& entry, float width, float height,
                              int32_t referenceWidth, int32_t referenceHeight);
    // Deletes every picture, giving its texture back.
    void Free();

    PtrArray images;  // NamedImage*, sorted by name without regard to case; names may repeat
};

extern ImageLibrary faceImages;
extern ImageLibrary balloonImages;

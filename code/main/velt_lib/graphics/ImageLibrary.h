#pragma once
// Pictures known by a short name (the file name of a texture path without folder and extension): the
// portraits of dialogs and quests (faceImages) and the pictures drawn above characters (balloonImages).

#include <string>

#include "foundation/PtrArray.h"

struct TextureEntry;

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
    // Deletes every picture, giving its texture back.
    void Free();

    PtrArray images;  // NamedImage*, sorted by name without regard to case; names may repeat
};

extern ImageLibrary faceImages;
extern ImageLibrary balloonImages;

#pragma once
// Model layers: a second, textured skin drawn over an object's animated model (shield, freeze,
// possession, the energy of a weapon's hit), its vertices pushed out along the normals, tinted with one
// colour and scrolling its texture. Layers come from small layer files, loaded by name lists into the one
// library, modelLayers; objects switch them on and off by name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "objects/ObjectEffects.h"

struct TextureEntry;

class ModelLayer : public ObjectModelLayer {
public:
    ModelLayer();
    ~ModelLayer() override;
    ModelLayer(const ModelLayer&) = delete;
    ModelLayer& operator=(const ModelLayer&) = delete;

    // Back to the defaults, the texture given back.
    void Clear();
    // Reads the layer file; false (the defaults kept, named after the file) when it cannot be read.
    bool Load(const char* path, const Parcon::FileOpener& opener = {});
    // Draws the layer over every sub-mesh of the model at the time (seconds on); a fade of 0 or more scales
    // the colour's alpha.
    void Draw(ModelInstance* model, const Matrix4x3& world, float time, float fade) override;
    // The colour drawn with that fade.
    uint32_t FadedColour(float fade) const;

    std::string file;
    std::string layerName;  // the file name without folder and extension
    float dist = 1.0f;
    uint32_t colour = 0x33ffffff;
    float addU = 0.2f, addV = 0.2f;
    TextureEntry* texture = nullptr;  // one reference
};

// "REMOVE_ON_DIE" 1, "FORCE_ALPHA" 2, in any case; 0 for anything else.
uint32_t LayerFlagFromName(const char* text);

class ModelLayerLibrary {
public:
    ModelLayerLibrary() = default;
    // At program exit the texture cache may be gone already: the layers forget their textures unreleased.
    ~ModelLayerLibrary();
    ModelLayerLibrary(const ModelLayerLibrary&) = delete;
    ModelLayerLibrary& operator=(const ModelLayerLibrary&) = delete;

    static constexpr size_t kMaxPath = 511;  // longer joined paths are refused

    // Loads the layer unless one of that file is held already; an unreadable file still adds a layer of
    // defaults.
    void Add(const std::string& path);
    // Adds every layer the list file (directory followed directly by the list name) names, each as the
    // directory followed by its name. A missing list is fatal; an over-long path is refused and logged.
    void LoadList(const char* directory, const char* listName);
    // The layer of that name in any case; null when none.
    ModelLayer* Find(const char* name) const;
    void Clear();
    size_t Count() const { return byFile.size(); }

    // Where list and layer files are read from; empty: the game's data (tools and fuzzing give others).
    Parcon::FileOpener fileOpener;

private:
    std::vector<std::unique_ptr<ModelLayer>> byFile;  // sorted by file without regard to case; owns
    std::vector<ModelLayer*> byName;                  // sorted by name without regard to case
};

extern ModelLayerLibrary modelLayers;

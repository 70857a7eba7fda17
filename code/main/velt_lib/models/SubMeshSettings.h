#pragma once
// Per-mesh settings of a placed static model: animated and scrolling textures, a constant colour and the
// baker's two light switches (SubmeshParams), one record per mesh of a model (SubmeshSet, whose arrays
// drawing and baking read), and named alternative sets switched at run time. Read from Parcon lists:
//   (subMesh index-or-name (frame "tex" [time]) (frameRate r) (moveU u) (moveV v) (noShadow 1) (noTLight 1)
//    (color r g b [a]) (waterColor 1) (averageColor 1) (fileNameMask "w%02d" [n | first last])
//    (frameTime index time) (randomStart 1) (randomFrames 1))

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/Mdl2.h"

class ParconCursor;
struct TextureEntry;

// Frame times are kept at least this long, so stepping through frames always ends.
inline constexpr float kMinSubmeshFrameTime = 0.001f;
// A frame mask or morph frame list names at most this many files.
inline constexpr int kMaxNumberedFrames = 1000;

// A "subMesh" entry (cursor standing on its keyword) into the set of a definition: before the first one the
// set is sized from the named model (sized becomes true; the entry is skipped while there is no model name),
// then the entry named by its index or its mesh name (without regard to case) is read. True when an entry of
// the set was read; an entry that names no mesh of the set is skipped.
bool ReadSubmeshEntry(SubmeshSet& set, ParconCursor& cursor, const std::string& modelFile, bool& sized);

// The frame range of a ("mask" [n] or [first last]) list, cursor standing before n; false for an empty
// range. Ranges longer than kMaxNumberedFrames are cut (logged).
bool ReadFrameRange(ParconCursor& cursor, int* first, int* last);

struct SubmeshParams {
    SubmeshParams() = default;
    ~SubmeshParams() { Free(); }
    SubmeshParams(const SubmeshParams&) = delete;
    SubmeshParams& operator=(const SubmeshParams&) = delete;

    // Reads the keyword lists after the cursor's position in its list.
    void Load(ParconCursor& cursor);
    // Releases the frames and zeroes the settings (randomStart and randomFrames stay).
    void Free();
    void CopyFrom(const SubmeshParams& other);
    void Advance(float dt);
    TextureEntry* CurrentTexture() const;

    std::vector<TextureEntry*> frames;  // one texture-cache reference each
    std::vector<float> frameTimes;
    float frameClock = 0;
    int frame = 0;
    bool randomStart = false;
    bool randomFrames = false;
    float moveU = 0, moveV = 0;
    float offsetU = 0, offsetV = 0;
    bool noShadow = false;
    bool noTLight = false;
    uint32_t color = 0;
    bool waterColor = false;
    bool averageColor = false;
    std::string name;
};

class SubmeshSet {
public:
    SubmeshSet() = default;
    SubmeshSet(const SubmeshSet&) = delete;
    SubmeshSet& operator=(const SubmeshSet&) = delete;

    void Init(int n);
    void Free();
    // False for an index outside the set. The flag arrays are not refreshed (RefreshFlags).
    bool LoadEntry(int index, ParconCursor& cursor);
    void SetEntry(int index, const SubmeshParams& params);
    void RefreshFlags();
    void CopyFrom(const SubmeshSet& other);
    // Once a frame; waterColour (null: none) replaces the colour of meshes that ask for it.
    void Update(float dt, const uint32_t* waterColour);
    int FindByName(const char* name) const;
    // Meshes with averageColor get the average of their baked colours.
    void ApplyAverageColour(BakedColours* colours, const std::vector<int32_t>& sizes) const;

    std::vector<std::unique_ptr<SubmeshParams>> entries;
    std::vector<TextureEntry*> textures;
    std::vector<Mdl2UvOffset> uvOffsets;
    std::vector<uint8_t> noShadowFlags, noTLightFlags;
    std::vector<uint32_t> colours;
    int count = 0;
};

struct NamedSubmeshEntry {
    int submeshIndex = 0;
    SubmeshParams params;
};

class NamedSubmeshSet {
public:
    // (keyword name (subMesh index ...) ...), cursor standing on the keyword: true when a sub-mesh was read.
    bool Load(ParconCursor& cursor);
    void Clear();
    void CopyFrom(const NamedSubmeshSet& other);
    std::unique_ptr<NamedSubmeshSet> Clone() const;
    // Sets the listed meshes of set (made for meshCount meshes when there is none yet).
    void ApplyTo(std::unique_ptr<SubmeshSet>& set, int meshCount) const;

    std::string name;
    std::vector<std::unique_ptr<NamedSubmeshEntry>> entries;
};

class NamedSubmeshSetList {
public:
    void Free();
    void CopyFrom(const NamedSubmeshSetList& other);
    // False (the set dropped) when it has no sub-mesh or its name is taken.
    bool LoadSet(ParconCursor& cursor);
    const NamedSubmeshSet* Find(const char* name) const;
    bool Apply(std::unique_ptr<SubmeshSet>& set, int meshCount, const char* name);

    std::vector<std::unique_ptr<NamedSubmeshSet>> sets;  // sorted by name without regard to case
    std::string appliedName;
};

#pragma once
// Extended-model definitions: a placed static model whose look is drawn at random from a definition file
// of weighted variants, shared by file name (without regard to case) with a use count:
//   (mdl (fileName "data\models\tree.mdl") (probability 50) (size 12) (sizePartition 80 120) (changeDir 1)
//        (subMesh 0 ...) (txr "winter" (subMesh 1 ...)) (actTxr "winter") (anim ...) (dynamicAction ...)
//        ...)

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/MorphAnim.h"
#include "models/PlacedModel.h"
#include "models/SubMeshSettings.h"

class ModelLocation;

// The object-kind bits of the path keys.
enum PathKindBits : int32_t {
    kPathKindActor = 0x200,
    kPathKindEnemy = 0x400,
    kPathKindNpc = 0x800,
    kPathKindHero = 0x1000,
};

struct ExtModelVariant {
    float size = 12.0f;
    int16_t sizeMin = 100, sizeMax = 100;
    bool changeDir = false;
    int32_t probability = 100;
    std::string fileName;  // empty: none
    uint8_t fillType = 0;  // 0 none, 1 circle, 2 model
    float fillValue = 0;
    bool transparent = false;
    bool clearPath = true;
    uint8_t placeOnVertex = 7;  // 1 main, 2 midle, 4 edge
    uint8_t maxForceAlpha = 0;
    bool shadowFromBox = false;
    bool lightDir = false;
    std::string mapTexture;
    float unusedFactor = 1.0f;
    uint32_t mapColor = 0;
    bool autoSize = false;
    float vMoveSpeedMin = 0, vMoveSpeedMax = 0;
    float vMoveDistMin = 0, vMoveDistMax = 0;
    int32_t vMoveType = 0;  // 0 up, 1 down
    bool collide = false;
    float shadowTolerance = kDefaultShadowTolerance;
    SubmeshSet submeshSet;
    bool hasSubmeshSettings = false;
    NamedSubmeshSetList namedSets;
    std::string actTxr;
    std::vector<std::unique_ptr<MorphAnim>> morphAnims;  // sorted by name without regard to case
    std::vector<std::unique_ptr<ModelTrigger>> triggers;
    bool controlPath = false;
    int32_t pathKinds = kPathKindActor;
    bool placeWherever = false;
    bool dynamicShadow = false;
    bool removeOutOfTrn = true;
};

class ExtModelDef {
public:
    // Reads the file (a missing one gives no variants). The location sizes "autoSize" variants and gives
    // the force-alpha levels; without one those keys keep their defaults.
    void Load(const char* fileName, const ModelLocation* location);
    // Reads a definition from parsed text (Load's work after the parse).
    void LoadFrom(const struct ParconList* root, const ModelLocation* location);
    // A new extended model with a variant drawn at random; null without variants or a model factory.
    PlacedModel* NewModel(ModelLocation* location);
    void ApplyVariantIndex(PlacedModel& model, int index);
    void ApplyRandomVariant(PlacedModel& model);
    void ApplyVariant(PlacedModel& model, const ExtModelVariant& variant);
    int VariantIndex(const ExtModelVariant* variant) const;
    // The variant whose probability window holds r (1..totalProbability), or null.
    const ExtModelVariant* VariantAt(int r) const;

    std::vector<std::unique_ptr<ExtModelVariant>> variants;
    int32_t totalProbability = 0;
    int32_t useCount = 0;
    std::string name;

private:
    void AddVariant(std::unique_ptr<ExtModelVariant> variant);
    const ExtModelVariant* ChooseVariant() const;
};

// The shared definition of the file (loaded now when missing); the use count is not changed.
ExtModelDef* GetExtModelDef(const char* fileName, const ModelLocation* location);
// One use less; the last deletes the definition. A definition not in the registry is ignored.
void ReleaseExtModelDef(ExtModelDef* definition);
// Every definition (program exit).
void FreeExtModelDefs();
int ExtModelDefCount();

/*
 * Computes vertex colours for placed static models and moves them to and from a stream.
 * BakeSunLight makes a new colour array for each mesh from the sun's angle and shadow rays;
 * BakePointLights then raises existing arrays in place, so it needs them made first. Colours,
 * flags and overrides are matched to meshes by their index in the model's linked list. The reader
 * and the writer share one block layout, and the reader refuses a block whose mesh count or sizes
 * differ from the model's.
 */
#include "models/BakedLight.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"
#include "foundation/DataStream.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "models/ModelLocation.h"

float PointLight::FactorAt(float distance) const { return PointLightFactor(a0, a1, a2, range, distance); }

// The angle is taken against the direction the light travels, so a surface facing the sun lies
// near 180 degrees. The ramp starts at 45 degrees and is 90 wide, reaching full brightness at 135.
// With dark 0.3 and bright 1.0, a normal at 90 degrees gives t = 0.5 and a factor of 0.65.
float LightFactorByAngle(const Vector3& normal, const Vector3& lightDir, float dark, float bright) {
    float a = AngleBetween(normal, lightDir);
    float d = std::fabs(a) - 0.7853981625f;
    if (d < 0) d = 0;
    float t = d / 1.5707964f;
    if (t > 1) t = 1;
    return dark + (bright - dark) * t;
}

float TraceSunShadow(const Vector3& point, const Vector3& lightDir, float shadowValue, const void* skipObject,
                     const PtrArray* objects, float offset) {
    ModelLocation* location = CurrentModelLocation();
    if (!location) return 1.0f;
    // lightDir points away from the sun, so subtracting it moves the start toward the sun; the
    // offset lifts the ray off the surface the point lies on.
    Vector3 start = point - lightDir * offset;
    Vector3 end = start - lightDir * kShadowRayLength;
    if (objects && location->RayTestObjects(objects, start, end, skipObject)) return shadowValue;
    if (location->RayToLight(start)) return shadowValue;
    return 1.0f;
}

namespace {

// Mesh i's vertex k in world coordinates, from the overrides or transformed by the matrix.
struct VertexSource {
    const Mdl2Mesh* mesh;
    const PositionOverride* override;
    const Matrix4x3* matrix;

    Vector3 Position(int k) const {
        if (override) return override->positions[k];
        Vector3 p = mesh->positions[k];
        Matrix4x3::TransformPoint(*matrix, p);
        return p;
    }
};

VertexSource SourceOf(const Mdl2Mesh* mesh, int i, const Matrix4x3& matrix, const PositionOverride* overrides,
                      int overrideCount) {
    // An override counts only when its positions are set. BakeSunLight then reads its normals as
    // well, so both arrays must cover every vertex of the mesh.
    const PositionOverride* o = overrides && i < overrideCount && overrides[i].positions ? &overrides[i] : nullptr;
    return {mesh, o, &matrix};
}

}  // namespace

std::unique_ptr<BakedColours> BakeSunLight(const Mdl2Model& model, const Matrix4x3& matrix, const SunBakeArgs& args) {
    if (args.sizes) args.sizes->clear();
    auto result = std::make_unique<BakedColours>();
    ModelLocation* location = CurrentModelLocation();
    Vector3 lightDir = location ? location->LightDir() : Vector3();
    Vector3 lightColour = location ? location->LightColor() : Vector3{1, 1, 1};
    float shadowLight = location ? location->ShadowLight() : 1.0f;
    int i = 0;
    for (const Mdl2Mesh* mesh = model.meshes; mesh; mesh = mesh->next, ++i) {
        bool noShadow = args.noShadow && args.noShadow[i];
        bool noTLight = args.noTLight && args.noTLight[i];
        std::vector<uint32_t> colours(static_cast<size_t>(mesh->vertexCount));
        if (args.sizes) args.sizes->push_back(mesh->ColourBytes());
        VertexSource source = SourceOf(mesh, i, matrix, args.overrides, args.overrideCount);
        for (int k = 0; k < mesh->vertexCount; ++k) {
            Vector3 p, n;
            if (source.override) {
                p = source.override->positions[k];
                n = source.override->normals[k];
            } else {
                p = mesh->positions[k];
                // The normal is carried over as the difference of two transformed points, which
                // cancels the matrix's translation; the scale left in it is removed by
                // normalizing.
                Vector3 q = p + mesh->normals[k];
                Matrix4x3::TransformPoint(matrix, p);
                Matrix4x3::TransformPoint(matrix, q);
                n = q - p;
            }
            if (n.Length() > 0) n.Normalize();
            float f = 1.0f;
            // noShadow drops the angle term along with the rays, leaving the mesh at factor 1, as
            // does having no current location.
            if (location && !noShadow) {
                f = LightFactorByAngle(n, lightDir, kLightDark, kLightBright);
                // The darker of angle and shadow wins, not their product: with a shadow value of
                // 0.5, a vertex at 0.65 falls to 0.5 and one at 0.3 stays.
                if (args.casters)
                    f = std::min(f,
                                 TraceSunShadow(p, lightDir, shadowLight, args.skipObject, args.casters, args.offset));
            }
            colours[k] = noTLight ? PackColor(f, f, f, 1.0f)
                                  : PackColor(f * lightColour.x, f * lightColour.y, f * lightColour.z, 1.0f);
        }
        result->push_back(std::move(colours));
    }
    return result;
}

void BakePointLights(const Mdl2Model& model, const PointLight& light, const Matrix4x3& matrix, BakedColours* colours,
                     const PositionOverride* overrides, int overrideCount) {
    if (!colours) return;
    int i = 0;
    for (const Mdl2Mesh* mesh = model.meshes; mesh && static_cast<size_t>(i) < colours->size();
         mesh = mesh->next, ++i) {
        std::vector<uint32_t>& meshColours = (*colours)[i];
        VertexSource source = SourceOf(mesh, i, matrix, overrides, overrideCount);
        int n = std::min(mesh->vertexCount, static_cast<int>(meshColours.size()));
        for (int k = 0; k < n; ++k) {
            float f = light.FactorAt((source.Position(k) - light.position).Length());
            if (f != 0) meshColours[k] = RaiseColourToward(meshColours[k], light.colour, f);
        }
    }
}

// Works on all four bytes, alpha included. A channel is only ever raised, so lights added one
// after another cannot darken a vertex: 100 toward 200 with t = 0.333 becomes 133, while 220
// toward 200 stays 220.
uint32_t RaiseColourToward(uint32_t colour, uint32_t target, float t) {
    t = t > 0 ? std::min(t, 1.0f) : 0.0f;  // not a number: 0
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = (colour >> shift) & 0xFF, g = (target >> shift) & 0xFF;
        if (c < g) c = static_cast<uint32_t>(static_cast<float>(c) + t * static_cast<float>(g - c));
        result |= c << shift;
    }
    return result;
}

std::unique_ptr<BakedColours> ReadBakedLight(DataStream* file, const Mdl2Model& model, std::vector<int32_t>* sizes) {
    if (sizes) sizes->clear();
    auto atEnd = [file] { return file->Tell() >= file->Size(); };
    if (!file || atEnd()) return nullptr;
    int32_t n = file->ReadI32();
    // A block that does not fit is not given up at once: the loop still steps over its entries by
    // their stored sizes, so the stream ends at the next instance's block. A zero count also
    // counts as bad and yields null with only the count consumed.
    bool bad = n != model.meshCount || !model.meshes;
    auto colours = std::make_unique<BakedColours>();
    const Mdl2Mesh* mesh = model.meshes;
    for (int32_t i = 0; i < n; ++i, mesh = mesh ? mesh->next : nullptr) {
        if (!mesh) bad = true;
        if (atEnd()) {
            bad = true;
            break;
        }
        int32_t s = file->ReadI32();
        if (file->GetError() != kStreamOk) {
            bad = true;  // cut short inside the size
            break;
        }
        if (!bad && s != mesh->ColourBytes()) bad = true;
        if (!bad && sizes) sizes->push_back(s);
        int64_t left = static_cast<int64_t>(file->Size()) - file->Tell();
        if (s < 0 || s > left) {
            // The size is checked against the file before anything is allocated: a block that cannot be
            // there ends the read.
            bad = true;
            break;
        }
        if (bad) {
            file->Seek(file->Tell() + s);
            continue;
        }
        std::vector<uint32_t> meshColours(static_cast<size_t>(s / 4));
        for (auto& c : meshColours) c = file->ReadU32();
        colours->push_back(std::move(meshColours));
    }
    if (bad || file->GetError() != kStreamOk) {
        // Sizes gathered before the failure are dropped, so they never describe colours that were
        // not returned.
        if (sizes) sizes->clear();
        return nullptr;
    }
    return colours;
}

void WriteBakedLight(DataStream* file, const BakedColours* colours, const std::vector<int32_t>& sizes) {
    if (!file) return;
    if (!colours || sizes.empty()) {
        file->WriteI32(0);
        return;
    }
    // The size list rules the layout: each entry gets s / 4 colours, zeros where the arrays fall
    // short, so the data agrees with the stored sizes. Sizes 12 and 8 give the count, 12, three
    // colours, 8 and two colours, 32 bytes in all.
    file->WriteI32(static_cast<int32_t>(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i) {
        int32_t s = sizes[i];
        file->WriteI32(s);
        const std::vector<uint32_t>* meshColours = i < colours->size() ? &(*colours)[i] : nullptr;
        for (int32_t k = 0; k < s / 4; ++k)
            file->WriteU32(meshColours && static_cast<size_t>(k) < meshColours->size() ? (*meshColours)[k] : 0);
    }
}

/*
 * Keeps one Cal3D core model behind engine types: it fills the model from library files or from
 * the engine's own definitions, and answers questions about what it holds. A file block goes
 * through ReadChecked, which lets the library parse it only after AnimCheckFile accepts it; built
 * skeletons and meshes are checked inside SetSkeleton and AddMesh instead. Both mesh routes call
 * AddFaces just before addCoreMesh, so impl->faces and the library's mesh list stay parallel and
 * one mesh id indexes both. Queries range-check their ids, and those that return a value fall back
 * to null, 0, -1 or false.
 */
#include "anim/AnimCoreModel.h"

#include <cal3d/cal3d.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coretrack.h>

#include <istream>
#include <streambuf>

#include "anim/AnimInternal.h"

namespace {

// A read-only stream over a block, for the library's stream readers.
class BlockBuffer : public std::streambuf {
public:
    // The get area is the caller's block itself, not a copy, so the block must outlive the buffer.
    // The cast is there because setg takes non-const pointers; nothing here writes through them.
    // There is no refill, so a read past the last byte meets end of file.
    BlockBuffer(const uint8_t* data, size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

CalVector ToCal(const AnimVector& v) { return CalVector(v.x, v.y, v.z); }
CalQuaternion ToCal(const AnimQuaternion& q) { return CalQuaternion(q.x, q.y, q.z, q.w); }
AnimVector FromCal(const CalVector& v) { return {v.x, v.y, v.z}; }
AnimQuaternion FromCal(const CalQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

// The product is the library's own operator, so the order in which the two rotations combine is
// Cal3D's and agrees with what its bones use.
void AnimMultiply(AnimQuaternion& q, const AnimQuaternion& r) {
    CalQuaternion c = ToCal(q);
    c *= ToCal(r);
    q = FromCal(c);
}

// Negates the vector part and keeps w, which for a unit quaternion is the inverse rotation: (0.6,
// 0, 0, 0.8) becomes (-0.6, 0, 0, 0.8). A quaternion of another length is not normalised.
void AnimConjugate(AnimQuaternion& q) {
    q.x = -q.x;
    q.y = -q.y;
    q.z = -q.z;
}

void AnimRotate(AnimVector& v, const AnimQuaternion& q) {
    CalVector c = ToCal(v);
    c *= ToCal(q);
    v = FromCal(c);
}

// The nine values are listed row by row, so i / 3 picks the row and i % 3 the column: i = 5 puts
// dydz into out[1][2].
void AnimRotationMatrix(const AnimQuaternion& q, float out[3][3]) {
    CalMatrix m(ToCal(q));
    const float values[9] = {m.dxdx, m.dxdy, m.dxdz, m.dydx, m.dydy, m.dydz, m.dzdx, m.dzdy, m.dzdz};
    for (int i = 0; i < 9; ++i) out[i / 3][i % 3] = values[i];
}

// A null name becomes an empty one, because a std::string must not be built from a null pointer.
AnimCoreModel::AnimCoreModel(const char* name) : impl(std::make_unique<Impl>(name ? name : "")) {}

// Defined here, where Impl is a complete type, since unique_ptr needs the full type to delete it.
AnimCoreModel::~AnimCoreModel() = default;

// Appends one entry for the mesh, with one index list per sub-mesh. SubmeshFaces looks entries up
// by mesh id, so this must run exactly once for each mesh added, in the same order. The narrowing
// to 16 bits loses nothing: both mesh routes cap a sub-mesh at 65535 vertices, so the highest
// index is 65534.
void AnimCoreModel::Impl::AddFaces(CalCoreMesh* mesh) {
    std::vector<std::vector<uint16_t>> meshFaces;
    for (CalCoreSubmesh* sub : mesh->getVectorCoreSubmesh()) {
        std::vector<uint16_t> indices;
        indices.reserve(sub->getVectorFace().size() * 3);
        for (const CalCoreSubmesh::Face& face : sub->getVectorFace()) {
            for (int k = 0; k < 3; ++k) indices.push_back(static_cast<uint16_t>(face.vertexId[k]));
        }
        meshFaces.push_back(std::move(indices));
    }
    faces.push_back(std::move(meshFaces));
}

// Checks the block, then hands it to one of the library's stream readers.
template <typename Reader>
auto ReadChecked(AnimFileKind kind, const uint8_t* data, size_t size, Reader read) {
    BlockBuffer buffer(data, size);
    std::istream stream(&buffer);
    // A refused block yields an empty result of the reader's own return type, so callers need one
    // null test for both a failed check and a failed read.
    return AnimCheckFile(kind, data, size) ? read(stream) : decltype(read(stream))();
}

// On failure the current skeleton stays, as the model is touched only after a successful read.
// Meshes already present are not compared with the new bones here; InfluencesFitSkeleton answers
// that.
bool AnimCoreModel::LoadSkeleton(const uint8_t* data, size_t size) {
    CalCoreSkeletonPtr skeleton = ReadChecked(AnimFileKind::kSkeleton, data, size,
                                              [](std::istream& s) { return CalLoader::loadCoreSkeleton(s); });
    if (!skeleton) return false;
    impl->model.setCoreSkeleton(skeleton.get());
    return true;
}

int AnimCoreModel::LoadMesh(const uint8_t* data, size_t size, const char* name) {
    CalCoreMeshPtr mesh =
        ReadChecked(AnimFileKind::kMesh, data, size, [](std::istream& s) { return CalLoader::loadCoreMesh(s); });
    if (!mesh) return -1;
    // A null name leaves the name as the library made it.
    if (name) mesh->setName(name);
    // Comes before addCoreMesh so that the new entry lands at the index the mesh is about to get
    // as its id.
    impl->AddFaces(mesh.get());
    return impl->model.addCoreMesh(mesh.get());
}

int AnimCoreModel::LoadAnimation(const uint8_t* data, size_t size, const char* name) {
    CalCoreAnimationPtr animation = ReadChecked(AnimFileKind::kAnimation, data, size,
                                                [](std::istream& s) { return CalLoader::loadCoreAnimation(s); });
    if (!animation) return -1;
    if (name) animation->setName(name);
    return impl->model.addCoreAnimation(animation.get());
}

int AnimCoreModel::LoadMaterial(const uint8_t* data, size_t size, const char* name) {
    CalCoreMaterialPtr material = ReadChecked(AnimFileKind::kMaterial, data, size,
                                              [](std::istream& s) { return CalLoader::loadCoreMaterial(s); });
    if (!material) return -1;
    if (name) material->setName(name);
    return impl->model.addCoreMaterial(material.get());
}

// Checks the whole list before creating anything, so a refused list leaves the model as it was.
// Parents {-1, 0, 1} pass; {1, -1} is refused because bone 0 names a later bone. An empty list
// passes and installs a skeleton without bones.
bool AnimCoreModel::SetSkeleton(const std::vector<AnimBoneDef>& bones) {
    const int count = static_cast<int>(bones.size());
    for (int i = 0; i < count; ++i) {
        // Parents come before their children, so the chains end.
        if (bones[static_cast<size_t>(i)].parentId < -1 || bones[static_cast<size_t>(i)].parentId >= i) return false;
    }
    CalCoreSkeletonPtr skeleton = new CalCoreSkeleton();
    for (int i = 0; i < count; ++i) {
        const AnimBoneDef& def = bones[static_cast<size_t>(i)];
        auto* bone = new CalCoreBone(def.name);
        // The parent is set before addCoreBone, because the library decides while adding whether
        // the bone is a root.
        bone->setParentId(def.parentId);
        bone->setCoreSkeleton(skeleton.get());
        bone->setTranslation(ToCal(def.translation));
        bone->setRotation(ToCal(def.rotation));
        bone->setTranslationBoneSpace(ToCal(def.translationBoneSpace));
        bone->setRotationBoneSpace(ToCal(def.rotationBoneSpace));
        int id = skeleton->addCoreBone(bone);
        skeleton->mapCoreBoneName(id, def.name);
        // The skeleton starts empty, so library ids equal positions in the list and parentId can
        // be used directly. The parent is already there, since the check above demands that it
        // comes earlier.
        if (def.parentId >= 0) skeleton->getCoreBone(def.parentId)->addChildId(id);
    }
    // Needs the finished hierarchy: it walks from the roots through the child links to work out
    // the absolute transforms.
    skeleton->calculateState();
    impl->model.setCoreSkeleton(skeleton.get());
    return true;
}

// Validates all sub-meshes first, so a refusal leaves neither a half-built mesh nor an extra entry
// in impl->faces. Bone ids of influences are not compared with the skeleton, which may be set
// later; InfluencesFitSkeleton does that.
int AnimCoreModel::AddMesh(const std::vector<AnimSubmeshDef>& submeshes) {
    for (const AnimSubmeshDef& def : submeshes) {
        const size_t vertexCount = def.vertices.size();
        if (vertexCount > kMaxSubmeshVertices || def.uvSetCount < 0 || def.uvSetCount > kMaxUvSets) return -1;
        // Two floats per vertex and set: 4 vertices with 2 sets need exactly 16 values.
        if (def.uvs.size() != vertexCount * static_cast<size_t>(def.uvSetCount) * 2 || def.faces.size() % 3 != 0)
            return -1;
        for (int32_t index : def.faces) {
            if (index < 0 || static_cast<size_t>(index) >= vertexCount) return -1;
        }
    }
    CalCoreMeshPtr mesh = new CalCoreMesh();
    for (const AnimSubmeshDef& def : submeshes) {
        auto* sub = new CalCoreSubmesh();
        const int vertexCount = static_cast<int>(def.vertices.size());
        const int faceCount = static_cast<int>(def.faces.size() / 3);
        // Sizes the arrays that the indexed setters below write into, so it has to come first. The
        // last argument is the spring count, none here.
        sub->reserve(vertexCount, def.uvSetCount, faceCount, 0);
        for (int v = 0; v < vertexCount; ++v) {
            const AnimVertexDef& vd = def.vertices[static_cast<size_t>(v)];
            CalCoreSubmesh::Vertex vertex;
            vertex.position = ToCal(vd.position);
            vertex.normal = ToCal(vd.normal);
            // No vertex collapses into another, in keeping with the level-of-detail count of 0 set
            // below.
            vertex.collapseId = -1;
            vertex.faceCollapseCount = 0;
            for (const AnimInfluence& in : vd.influences) {
                CalCoreSubmesh::Influence influence;
                influence.boneId = in.boneId;
                influence.weight = in.weight;
                vertex.vectorInfluence.push_back(influence);
            }
            sub->setVertex(v, vertex);
            for (int s = 0; s < def.uvSetCount; ++s) {
                // Coordinates are grouped by vertex, then by set. With 2 sets, vertex 3 and set 1
                // start at (3 * 2 + 1) * 2 = 14, so u is uvs[14] and v is uvs[15].
                const size_t at =
                    (static_cast<size_t>(v) * static_cast<size_t>(def.uvSetCount) + static_cast<size_t>(s)) * 2;
                CalCoreSubmesh::TextureCoordinate tc;
                tc.u = def.uvs[at];
                tc.v = def.uvs[at + 1];
                sub->setTextureCoordinate(v, s, tc);
            }
        }
        for (int f = 0; f < faceCount; ++f) {
            CalCoreSubmesh::Face face;
            // Faces lie flat in the definition: corner 1 of face 2 is faces[7].
            for (int k = 0; k < 3; ++k) face.vertexId[k] = def.faces[static_cast<size_t>(f * 3 + k)];
            sub->setFace(f, face);
        }
        if (def.materialThread >= 0) sub->setCoreMaterialThreadId(def.materialThread);
        sub->setLodCount(0);
        mesh->addCoreSubmesh(sub);
    }
    impl->AddFaces(mesh.get());
    return impl->model.addCoreMesh(mesh.get());
}

// Takes the definition as it is and returns the new id; bone ids are not checked, because
// ChannelMixer::Start passes over tracks whose bone the skeleton lacks.
int AnimCoreModel::AddAnimation(const AnimAnimationDef& def) {
    CalCoreAnimationPtr animation = new CalCoreAnimation();
    animation->setDuration(def.duration);
    for (const AnimTrackDef& trackDef : def.tracks) {
        // A track without keyframes is dropped, so later tracks move down: if the first of three
        // is empty, the third is track 1 for GetTrack. CheckAnimation would also refuse a file
        // holding such a track.
        if (trackDef.keyframes.empty()) continue;
        // The animation does not free its tracks; the destructor of Impl destroys and deletes them
        // when the core model goes.
        auto* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(trackDef.boneId);
        for (const AnimKeyframeDef& kd : trackDef.keyframes) {
            auto* keyframe = new CalCoreKeyframe();
            keyframe->create();
            keyframe->setTime(kd.time);
            keyframe->setTranslation(ToCal(kd.translation));
            keyframe->setRotation(ToCal(kd.rotation));
            track->addCoreKeyframe(keyframe);
        }
        animation->addCoreTrack(track);
    }
    return impl->model.addCoreAnimation(animation.get());
}

int AnimCoreModel::AddMaterial(const char* mapFileName, uintptr_t mapUserData) {
    CalCoreMaterialPtr material = new CalCoreMaterial();
    CalCoreMaterial::Color grey{128, 128, 128, 255};
    material->setAmbientColor(grey);
    material->setDiffuseColor(grey);
    // Makes room for map 0, which setMap below needs.
    material->reserve(1);
    CalCoreMaterial::Map map;
    map.strFilename = mapFileName ? mapFileName : "";
    // The integer travels in the library's pointer-sized user data and is cast back in
    // MaterialMapUserData; it is never dereferenced here.
    map.userData = reinterpret_cast<Cal::UserData>(mapUserData);
    material->setMap(0, map);
    return impl->model.addCoreMaterial(material.get());
}

// Also true for a skeleton without bones, which SetSkeleton accepts.
bool AnimCoreModel::HasSkeleton() const { return impl->model.getCoreSkeleton() != nullptr; }

int AnimCoreModel::BoneCount() const {
    CalCoreSkeleton* skeleton = impl->model.getCoreSkeleton();
    return skeleton ? static_cast<int>(skeleton->getVectorCoreBone().size()) : 0;
}

// The text belongs to the core bone, so the pointer must not be used once the skeleton has been
// replaced or the model destroyed.
const char* AnimCoreModel::BoneName(int boneId) const {
    CalCoreBone* bone = impl->CoreBone(boneId);
    return bone ? bone->getName().c_str() : nullptr;
}

// -1 means either a root or an unknown bone; compare the id with BoneCount to tell them apart.
int AnimCoreModel::BoneParent(int boneId) const {
    CalCoreBone* bone = impl->CoreBone(boneId);
    return bone ? bone->getParentId() : -1;
}

// Gives the rest pose relative to the parent bone. Either output may be null, and an unknown bone
// leaves both untouched.
void AnimCoreModel::GetBone(int boneId, AnimVector* translation, AnimQuaternion* rotation) const {
    CalCoreBone* bone = impl->CoreBone(boneId);
    if (!bone) return;
    if (translation) *translation = FromCal(bone->getTranslation());
    if (rotation) *rotation = FromCal(bone->getRotation());
}

// Gives the transform that carries a point of the rest pose from model space into the bone's own
// space, with the same rules for outputs as GetBone.
void AnimCoreModel::GetBoneSpace(int boneId, AnimVector* translation, AnimQuaternion* rotation) const {
    CalCoreBone* bone = impl->CoreBone(boneId);
    if (!bone) return;
    if (translation) *translation = FromCal(bone->getTranslationBoneSpace());
    if (rotation) *rotation = FromCal(bone->getRotationBoneSpace());
}

int AnimCoreModel::MeshCount() const { return impl->model.getCoreMeshCount(); }

int AnimCoreModel::SubmeshCount(int meshId) const {
    if (meshId < 0 || meshId >= MeshCount()) return 0;
    return impl->model.getCoreMesh(meshId)->getCoreSubmeshCount();
}

int AnimCoreModel::SubmeshVertexCount(int meshId, int submeshId) const {
    CalCoreSubmesh* sub = impl->Submesh(meshId, submeshId);
    return sub ? sub->getVertexCount() : 0;
}

int AnimCoreModel::SubmeshMaterialThread(int meshId, int submeshId) const {
    CalCoreSubmesh* sub = impl->Submesh(meshId, submeshId);
    return sub ? sub->getCoreMaterialThreadId() : -1;
}

// Null means there is no such vertex, whereas a vertex without influences gives a pointer to an
// empty vector. The vector stays the property of the sub-mesh.
const std::vector<AnimInfluence>* AnimCoreModel::VertexInfluences(int meshId, int submeshId, int vertexId) const {
    CalCoreSubmesh* sub = impl->Submesh(meshId, submeshId);
    if (!sub || vertexId < 0 || vertexId >= sub->getVertexCount()) return nullptr;
    static_assert(sizeof(AnimInfluence) == sizeof(CalCoreSubmesh::Influence));
    return reinterpret_cast<const std::vector<AnimInfluence>*>(
        &sub->getVectorVertex()[static_cast<size_t>(vertexId)].vectorInfluence);
}

const uint16_t* AnimCoreModel::SubmeshFaces(int meshId, int submeshId, int* faceCount) const {
    if (!impl->Submesh(meshId, submeshId)) return nullptr;
    // Submesh has vetted both ids, and impl->faces has the same shape as the library's meshes, so
    // these lookups stay in range.
    const std::vector<uint16_t>& f = impl->faces[static_cast<size_t>(meshId)][static_cast<size_t>(submeshId)];
    if (faceCount) *faceCount = static_cast<int>(f.size() / 3);
    return f.data();
}

bool AnimCoreModel::GetTextureCoordinate(int meshId, int submeshId, int vertexId, int set, float* u, float* v) const {
    CalCoreSubmesh* sub = impl->Submesh(meshId, submeshId);
    if (!sub) return false;
    auto& sets = sub->getVectorVectorTextureCoordinate();
    // The set is checked before the vertex because the vertex check indexes by set. On false, u
    // and v are left unwritten.
    if (set < 0 || static_cast<size_t>(set) >= sets.size()) return false;
    if (vertexId < 0 || static_cast<size_t>(vertexId) >= sets[static_cast<size_t>(set)].size()) return false;
    *u = sets[static_cast<size_t>(set)][static_cast<size_t>(vertexId)].u;
    *v = sets[static_cast<size_t>(set)][static_cast<size_t>(vertexId)].v;
    return true;
}

// Changes the core data, so AnimModel::Skin gives the new coordinates for each instance of this
// core model.
void AnimCoreModel::FlipTextureV(int meshId, int submeshId) {
    CalCoreSubmesh* sub = impl->Submesh(meshId, submeshId);
    if (!sub || sub->getVectorVectorTextureCoordinate().empty()) return;
    for (CalCoreSubmesh::TextureCoordinate& tc : sub->getVectorVectorTextureCoordinate()[0]) {
        tc.v = 1.0f - tc.v;
        // Brings back values that started below 0: -0.25 becomes 1.25, then 0.25. Values that
        // started above 1 stay negative: 1.5 becomes -0.5.
        if (tc.v > 1.0f) tc.v -= 1.0f;
    }
}

int AnimCoreModel::AnimationCount() const { return impl->model.getCoreAnimationCount(); }

float AnimCoreModel::AnimationDuration(int animationId) const {
    CalCoreAnimation* animation = impl->Animation(animationId);
    return animation ? animation->getDuration() : 0.0f;
}

int AnimCoreModel::AnimationTrackCount(int animationId) const {
    CalCoreAnimation* animation = impl->Animation(animationId);
    return animation ? static_cast<int>(animation->getTrackCount()) : 0;
}

bool AnimCoreModel::GetTrack(int animationId, int trackIndex, AnimTrackDef* out) const {
    CalCoreAnimation* animation = impl->Animation(animationId);
    if (!animation || trackIndex < 0) return false;
    int i = 0;
    for (CalCoreTrack* track : animation->getListCoreTrack()) {
        // The tracks form a linked list, so the index is found by counting: for trackIndex 2,
        // entries 0 and 1 are passed over. The output is written only on a match.
        if (i++ != trackIndex) continue;
        out->boneId = track->getCoreBoneId();
        out->keyframes.clear();
        for (int k = 0; k < track->getCoreKeyframeCount(); ++k) {
            CalCoreKeyframe* keyframe = track->getCoreKeyframe(k);
            out->keyframes.push_back(
                {keyframe->getTime(), FromCal(keyframe->getTranslation()), FromCal(keyframe->getRotation())});
        }
        return true;
    }
    return false;
}

int AnimCoreModel::MaterialCount() const { return impl->model.getCoreMaterialCount(); }

int AnimCoreModel::MaterialMapCount(int materialId) const {
    CalCoreMaterial* material = impl->Material(materialId);
    return material ? material->getMapCount() : 0;
}

// Null means no such map; a map without a file gives an empty string.
const char* AnimCoreModel::MaterialMapFileName(int materialId, int mapId) const {
    CalCoreMaterial* material = impl->Material(materialId);
    if (!material || mapId < 0 || mapId >= material->getMapCount()) return nullptr;
    return material->getMapFilename(mapId).c_str();
}

// 0 can mean a missing map as well as a stored 0.
uintptr_t AnimCoreModel::MaterialMapUserData(int materialId, int mapId) const {
    CalCoreMaterial* material = impl->Material(materialId);
    if (!material || mapId < 0 || mapId >= material->getMapCount()) return 0;
    return reinterpret_cast<uintptr_t>(material->getMapUserData(mapId));
}

// Writes to the core material, so AnimModel::SubmeshMapUserData reports the new value in each
// instance that uses it.
void AnimCoreModel::SetMaterialMapUserData(int materialId, int mapId, uintptr_t userData) {
    CalCoreMaterial* material = impl->Material(materialId);
    if (!material || mapId < 0 || mapId >= material->getMapCount()) return;
    material->setMapUserData(mapId, reinterpret_cast<Cal::UserData>(userData));
}

// Call it after the materials are added, since it covers just those present. A sub-mesh with
// material thread 2 then resolves to material 2 once an instance selects set 0.
void AnimCoreModel::CreateMaterialThreads() {
    for (int j = 0; j < MaterialCount(); ++j) {
        // The thread must exist before a material can be entered under it.
        impl->model.createCoreMaterialThread(j);
        impl->model.setCoreMaterialId(j, 0, j);
    }
}

bool AnimCoreModel::SaveSkeleton(const char* path) const {
    CalCoreSkeleton* skeleton = impl->model.getCoreSkeleton();
    return skeleton && CalSaver::saveCoreSkeleton(path, skeleton);
}

bool AnimCoreModel::SaveMesh(int meshId, const char* path) const {
    if (meshId < 0 || meshId >= MeshCount()) return false;
    return CalSaver::saveCoreMesh(path, impl->model.getCoreMesh(meshId));
}

bool AnimCoreModel::SaveAnimation(int animationId, const char* path) const {
    CalCoreAnimation* animation = impl->Animation(animationId);
    return animation && CalSaver::saveCoreAnimation(path, animation);
}

bool AnimCoreModel::SaveMaterial(int materialId, const char* path) const {
    CalCoreMaterial* material = impl->Material(materialId);
    return material && CalSaver::saveCoreMaterial(path, material);
}

// Without a skeleton the bone count is 0, so a single influence is enough to fail; a model with no
// influences passes. The answer covers the present state and must be asked again after a mesh is
// added or the skeleton replaced.
bool AnimCoreModel::InfluencesFitSkeleton() const {
    const int boneCount = BoneCount();
    for (int m = 0; m < MeshCount(); ++m) {
        for (CalCoreSubmesh* sub : impl->model.getCoreMesh(m)->getVectorCoreSubmesh()) {
            for (const CalCoreSubmesh::Vertex& vertex : sub->getVectorVertex()) {
                for (const CalCoreSubmesh::Influence& in : vertex.vectorInfluence) {
                    if (in.boneId < 0 || in.boneId >= boneCount) return false;
                }
            }
        }
    }
    return true;
}

// The engine's own text formats for skeletons, meshes and animations (names containing ".raw"). A text
// skeleton leaves bone influences in the cache for the text mesh that follows it.
//
// Malformed files are refused (the description then fails to load): a bone or frame list of more than
// 16 bones or whose bones differ from "BonesCount", frame lists that differ from "Frames", a sub-mesh
// whose vertices or faces stored differ from its counts, a file whose sub-meshes differ from
// "SubMeshCount". A sub-mesh with a face index outside its vertices is left out.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/AnimCoreModel.h"
#include "foundation/Console.h"
#include "foundation/Parcon.h"
#include "models/CoreModel.h"
#include "models/ModelParcon.h"

namespace {

constexpr int kMaxRawBones = 16;

// One bone as the text gives it; a key that is missing keeps its default. RelativeTransform uses
// origin and absolute for the first bone of a chain alone, and length to place the bone that
// follows.
struct RawBone {
    AnimVector origin;
    float length = 0;
    AnimQuaternion absolute;
    AnimQuaternion rotation;
};

// A null a matches nothing, so the results of AtomText and ListName can be passed in unchecked.
bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// Each NextFloat moves the cursor on, so the reads must stay separate statements in x, y, z order.
AnimVector ReadVector(ParconCursor& c) {
    AnimVector v;
    v.x = c.NextFloat(true, 0);
    v.y = c.NextFloat(true, 0);
    v.z = c.NextFloat(true, 0);
    return v;
}

AnimQuaternion ReadQuaternion(ParconCursor& c) {
    AnimQuaternion q;
    q.x = c.NextFloat(true, 0);
    q.y = c.NextFloat(true, 0);
    q.z = c.NextFloat(true, 0);
    q.w = c.NextFloat(true, 0);
    return q;
}

// Reads the bones of a "Bones" or "Frame" list into bones (at most 16); answers how many were closed by
// "end", or -1 when there are more than 16. The frame time goes to *pTime when given.
int ReadRawBones(const ParconList* list, RawBone bones[kMaxRawBones], float* pTime) {
    ParconCursor c(list);
    int count = 0;
    // Gathers values until "end" stores them, so the keys of one bone may come in a different
    // order. A bone not closed by "end" is dropped.
    RawBone current;
    while (c.Next()) {
        const char* key = AtomText(c);
        if (!key) continue;
        if (Is(key, "end")) {
            // Tested before the store, so a 17th "end" answers -1 instead of writing past the
            // array.
            if (count == kMaxRawBones) return -1;
            bones[count++] = current;
            current = RawBone();
        } else if (Is(key, "origin")) {
            current.origin = ReadVector(c);
        } else if (Is(key, "len")) {
            current.length = c.NextFloat(true, 0);
        } else if (Is(key, "QUATERNIONabsmatrix")) {
            current.absolute = ReadQuaternion(c);
        } else if (Is(key, "QUATERNION-PRISM")) {
            // Read to move the cursor past its four values; the result is dropped.
            ReadQuaternion(c);
        } else if (Is(key, "QUATERNION")) {
            current.rotation = ReadQuaternion(c);
        } else if (pTime && Is(key, "time")) {
            *pTime = c.NextFloat(true, 0);
        }
    }
    return count;
}

// The relative transform of bone i of a chain: the root from its origin and both rotations, the others
// at the end of the bone before.
void RelativeTransform(const RawBone* bones, int i, AnimVector* t, AnimQuaternion* q) {
    // The first bone multiplies its absolute rotation and its own rotation together. A later one
    // lies on the x axis of the bone before: if bone 0 has a length of 2, bone 1 gets the
    // translation (2, 0, 0).
    if (i == 0) {
        *t = bones[0].origin;
        *q = AnimQuaternion();
        AnimMultiply(*q, bones[0].absolute);
        AnimMultiply(*q, bones[0].rotation);
    } else {
        *t = AnimVector{bones[i - 1].length, 0, 0};
        *q = bones[i].rotation;
    }
    // Both branches end here, so skeleton bones and animation keyframes, which share this
    // function, hold their rotations in the same sense.
    AnimConjugate(*q);
}

}  // namespace

// Appends the bones of every "Skeleton" list to one common list and hands that to the target at
// the end. "Influence" entries wait in pendingInfluences until ParseRawMesh matches them to
// vertices. SkeletonName and BonesCount must stand before the "Bones" list, because their values
// are used as soon as that list is met.
bool CoreModelCache::ParseRawSkeleton(const char* path, AnimCoreModel* target) {
    std::unique_ptr<Parcon> parcon = MakeParcon();
    parcon->Parse(path, true);
    std::vector<AnimBoneDef> bones;
    ParconCursor top(parcon->root);
    while (top.Next()) {
        const ParconList* list = top.GetList();
        if (!list || !Is(ParconCursor(list).ListName(), "Skeleton")) continue;
        ParconCursor c(list);
        std::string skeletonName;
        int32_t bonesCount = 0;
        while (c.Next()) {
            if (const ParconList* nested = c.GetList()) {
                if (!Is(ParconCursor(nested).ListName(), "Bones")) continue;
                RawBone raw[kMaxRawBones];
                const int count = ReadRawBones(nested, raw, nullptr);
                // bonesCount is 0 until its key is read, so a filled bone list that comes before
                // it is refused too.
                if (count < 0 || count != bonesCount) {
                    if (console) console->Printf("%s: bone list does not match BonesCount.", path);
                    return false;
                }
                for (int i = 0; i < count; ++i) {
                    AnimBoneDef def;
                    char name[160];
                    std::snprintf(name, sizeof name, "%s_%d", skeletonName.c_str(), i);
                    def.name = name;
                    const int id = static_cast<int>(bones.size());
                    // Ids run on across skeletons, while each bone list is a chain of its own.
                    // With 5 bones stored already, the next list's first bone gets id 5 and no
                    // parent, and its second gets id 6 with parent 5.
                    def.parentId = i == 0 ? -1 : id - 1;
                    RelativeTransform(raw, i, &def.translation, &def.rotation);
                    // Model space to bone space: the bone's absolute transform, inverted.
                    AnimVector t = def.translation;
                    AnimQuaternion q = def.rotation;
                    // Climbs from the parent to the root, applying each ancestor's rotation and
                    // then its translation, which turns the relative transform into an absolute
                    // one. Parents are pushed before their children, so the ancestors are in the
                    // list by now.
                    for (int a = def.parentId; a >= 0; a = bones[static_cast<size_t>(a)].parentId) {
                        const AnimBoneDef& ancestor = bones[static_cast<size_t>(a)];
                        AnimRotate(t, ancestor.rotation);
                        t.x += ancestor.translation.x;
                        t.y += ancestor.translation.y;
                        t.z += ancestor.translation.z;
                        AnimMultiply(q, ancestor.rotation);
                    }
                    // The rotation has to be inverted first, because the negated translation is
                    // then turned by that inverse. Without rotations, a root at (1, 0, 0) of
                    // length 2 puts bone 1 at (3, 0, 0), and its bone space translation becomes
                    // (-3, 0, 0).
                    AnimConjugate(q);
                    t = AnimVector{-t.x, -t.y, -t.z};
                    AnimRotate(t, q);
                    def.translationBoneSpace = t;
                    def.rotationBoneSpace = q;
                    bones.push_back(def);
                }
                continue;
            }
            const char* key = AtomText(c);
            if (Is(key, "SkeletonName")) {
                skeletonName = c.NextString(true, "");
            } else if (Is(key, "SkeletonId")) {
                c.NextInt(true, -1);
            } else if (Is(key, "BonesCount")) {
                bonesCount = c.NextInt(true, 0);
            } else if (Is(key, "Influence")) {
                // The values alternate with strings that are read and dropped, so the order of
                // these reads is the file layout: sub-mesh, vertex, bone, weight, extra.
                RawInfluence influence;
                influence.submeshId = c.NextInt(true, 0);
                c.NextString(true, "");
                influence.vertexId = c.NextInt(true, 0);
                c.NextString(true, "");
                // The file numbers bones within its skeleton; adding the bones stored so far gives
                // the id in the common list. With 5 stored, bone 2 becomes 7. This fits influences
                // that stand before their own skeleton's "Bones" list.
                influence.bone = c.NextInt(true, 0) + static_cast<int32_t>(bones.size());
                c.NextString(true, "");
                influence.weight = c.NextFloat(true, 0);
                c.NextString(true, "");
                influence.extra = c.NextFloat(true, 0);
                pendingInfluences.push_back(influence);
            }
        }
    }
    return target->SetSkeleton(bones);
}

// Reads the sub-meshes into a local list and adds them to the target as one mesh when all counts
// agree. Materials are the exception: they are added to the target as soon as a "TextureName" is
// read. Within a sub-mesh, VertexCount and FacesCount must come before TextureCoordinateCount,
// which sizes the arrays, and the vertex and face lists after it.
bool CoreModelCache::ParseRawMesh(const char* path, AnimCoreModel* target) {
    std::unique_ptr<Parcon> parcon = MakeParcon();
    parcon->Parse(path, true);
    std::vector<AnimSubmeshDef> submeshes;
    int32_t submeshCount = 0;
    int submeshLists = 0;
    bool sound = true;
    ParconCursor top(parcon->root);
    while (sound && top.Next()) {
        const ParconList* list = top.GetList();
        if (!list) {
            if (Is(AtomText(top), "SubMeshCount")) submeshCount = top.NextInt(true, 0);
            continue;
        }
        if (!Is(ParconCursor(list).ListName(), "SubMesh")) continue;
        // Counted before any check, so a sub-mesh left out for a bad face still counts towards
        // "SubMeshCount".
        ++submeshLists;
        AnimSubmeshDef sub;
        int32_t facesCount = 0, vertexCount = 0, id = -1;
        bool reserved = false, badFace = false;
        int32_t reservedFaces = 0;
        int verticesSet = 0, facesSet = 0;
        ParconCursor c(list);
        while (sound && c.Next()) {
            if (const ParconList* nested = c.GetList()) {
                ParconCursor n(nested);
                const char* name = n.ListName();
                if (Is(name, "vertex")) {
                    n.Next();  // the label
                    const int32_t index = n.NextInt(true, 0);
                    AnimVertexDef vertex;
                    int32_t originalId = -1;
                    std::vector<float> uvs;
                    while (n.Next()) {
                        const char* key = AtomText(n);
                        if (Is(key, "OryginalId")) {
                            originalId = n.NextInt(true, -1);
                        } else if (Is(key, "position")) {
                            vertex.position = ReadVector(n);
                        } else if (Is(key, "normal")) {
                            vertex.normal = ReadVector(n);
                        } else if (Is(key, "uv")) {
                            uvs.clear();  // a second "uv" replaces the first
                            // Takes one u, v pair for each set, so the number of sets has to be
                            // known before the vertex is read.
                            for (int s = 0; s < sub.uvSetCount; ++s) {
                                uvs.push_back(n.NextFloat(true, 0));
                                uvs.push_back(n.NextFloat(true, 0));
                            }
                        }
                    }
                    // A vertex outside the reserved range, or one that comes before the arrays are
                    // sized, is skipped and not counted; the count test after the loop then
                    // decides about the file.
                    const bool fits = reserved && index >= 0 && static_cast<size_t>(index) < sub.vertices.size();
                    if (!fits) continue;
                    // The coordinates of one vertex lie together, two floats for each set: with 2
                    // sets, vertex 3 starts at element 12.
                    for (size_t k = 0; k < uvs.size() && k < static_cast<size_t>(sub.uvSetCount) * 2; ++k)
                        sub.uvs[static_cast<size_t>(index) * static_cast<size_t>(sub.uvSetCount) * 2 + k] = uvs[k];
                    // Counts first, because each weight is divided by the number of matches: two
                    // influences of weight 1 become 0.5 each. A vertex without a match gets no
                    // influences, and nothing is divided by zero. The sub-mesh id must have been
                    // read by now, as it is part of the match.
                    int matches = 0;
                    for (const RawInfluence& in : pendingInfluences) {
                        if (in.submeshId == id && in.vertexId == originalId) ++matches;
                    }
                    for (const RawInfluence& in : pendingInfluences) {
                        if (in.submeshId == id && in.vertexId == originalId)
                            vertex.influences.push_back({in.bone, in.weight / static_cast<float>(matches)});
                    }
                    sub.vertices[static_cast<size_t>(index)] = std::move(vertex);
                    ++verticesSet;
                } else if (Is(name, "face")) {
                    n.Next();
                    if (!Is(AtomText(n), "vertices")) continue;
                    int32_t corner[3];
                    for (int32_t& k : corner) k = n.NextInt(true, 0);
                    // Against what was reserved: the counts may be given again after it.
                    if (!reserved || facesSet >= reservedFaces) continue;
                    for (int32_t k : corner) {
                        // Noted without stopping, so the remaining lists are still read and
                        // counted before the sub-mesh is left out.
                        if (k < 0 || static_cast<size_t>(k) >= sub.vertices.size()) badFace = true;
                        sub.faces.push_back(k);
                    }
                    ++facesSet;
                }
                continue;
            }
            const char* key = AtomText(c);
            if (Is(key, "FacesCount")) {
                facesCount = c.NextInt(true, 0);
            } else if (Is(key, "VertexCount")) {
                vertexCount = c.NextInt(true, 0);
            } else if (Is(key, "id")) {
                id = c.NextInt(true, -1);
            } else if (Is(key, "TextureName")) {
                std::string texture = c.NextString(true, "");
                uint32_t flags = kDefaultModelMaterialFlags;
                if (c.Next()) {
                    if (const ParconList* options = c.GetList()) {
                        // An option list written in round brackets is named by its first option.
                        ParconCursor o(options);
                        o.index = -1;
                        flags = ReadMaterialFlags(o, path);
                    }
                }
                // The count before the addition is the index of the new material, so this line
                // must stay ahead of AddMaterial.
                sub.materialThread = target->MaterialCount();
                target->AddMaterial(texture.c_str(), flags);
            } else if (Is(key, "TextureCoordinateCount")) {
                // Sizes all arrays from the counts read so far. A face takes up one element of
                // this list, so a FacesCount above the list's length cannot be met. Given a second
                // time, the key empties the arrays and starts both counters again.
                const int32_t sets = c.NextInt(true, 0);
                // Counts the sub-mesh could never fill are refused before anything is reserved.
                if (vertexCount < 0 || vertexCount > AnimCoreModel::kMaxSubmeshVertices || facesCount < 0 ||
                    facesCount > list->Count() || sets < 0 || sets > AnimCoreModel::kMaxUvSets) {
                    sound = false;
                    break;
                }
                sub.uvSetCount = sets;
                sub.vertices.assign(static_cast<size_t>(vertexCount), AnimVertexDef());
                sub.uvs.assign(static_cast<size_t>(vertexCount) * static_cast<size_t>(sets) * 2, 0.0f);
                sub.faces.clear();
                reservedFaces = facesCount;
                facesSet = 0;
                verticesSet = 0;
                reserved = true;
            }
        }
        // Compares with the counts as last read. A sub-mesh that never sized its arrays passes
        // when both of its counts are 0.
        if (!sound || verticesSet != vertexCount || facesSet != facesCount) {
            sound = false;
            break;
        }
        if (badFace) {
            if (console) console->Printf("%s: sub-mesh %d has a face outside its vertices, left out.", path, id);
            continue;
        }
        submeshes.push_back(std::move(sub));
    }
    // Cleared on success and on failure, so these influences cannot reach a later mesh.
    pendingInfluences.clear();
    if (!sound || submeshLists != submeshCount) {
        if (console) console->Printf("%s: counts do not match the mesh.", path);
        return false;
    }
    return target->AddMesh(submeshes) >= 0;
}

// Merges the "Animation" lists of the file into one animation, with one track for each bone. The
// refusals return before *pAnimId is written; a negative id from AddAnimation is stored there and
// answered as false.
bool CoreModelCache::ParseRawAnimation(const char* path, AnimCoreModel* target, int32_t* pAnimId) {
    std::unique_ptr<Parcon> parcon = MakeParcon();
    parcon->Parse(path, true);
    AnimAnimationDef animation;
    // The bone id of the next track. It runs on across the lists, to match the common bone
    // numbering that ParseRawSkeleton builds.
    int32_t boneBase = 0;
    ParconCursor top(parcon->root);
    while (top.Next()) {
        const ParconList* list = top.GetList();
        if (!list || !Is(ParconCursor(list).ListName(), "Animation")) continue;
        ParconCursor c(list);
        float duration = 0;
        int32_t framesCount = -1, bonesCount = 0;
        std::vector<std::vector<RawBone>> frames;
        std::vector<float> times;
        while (c.Next()) {
            if (const ParconList* nested = c.GetList()) {
                if (!Is(ParconCursor(nested).ListName(), "Frame")) continue;
                RawBone raw[kMaxRawBones];
                float time = 0;
                const int count = ReadRawBones(nested, raw, &time);
                // Frames and BonesCount must precede the first "Frame" list: framesCount starts at
                // -1, which is refused here.
                if (framesCount < 1 || static_cast<int>(frames.size()) >= framesCount || count < 0 ||
                    count != bonesCount) {
                    if (console) console->Printf("%s: frame list does not match Frames and BonesCount.", path);
                    return false;
                }
                frames.emplace_back(raw, raw + count);
                times.push_back(time);
                continue;
            }
            const char* key = AtomText(c);
            if (Is(key, "duration")) {
                duration = c.NextFloat(true, 0);
            } else if (Is(key, "SkeletonName")) {
                c.NextString(true, "");
            } else if (Is(key, "SkeletonId")) {
                c.NextInt(true, 0);
            } else if (Is(key, "Frames")) {
                const int32_t n = c.NextInt(true, 0);
                // The -1 start value also shows whether the key was given before, so a second
                // "Frames" is refused. Each frame is an element of this list, which bounds the
                // number.
                if (n < 1 || framesCount != -1 || n > list->Count()) {
                    if (console) console->Printf("%s: bad Frames.", path);
                    return false;
                }
                framesCount = n;
            } else if (Is(key, "BonesCount")) {
                bonesCount = c.NextInt(true, 0);
                if (bonesCount < 0 || bonesCount > kMaxRawBones) {
                    if (console) console->Printf("%s: bad BonesCount.", path);
                    return false;
                }
                // A list without a duration passes over its bones: with BonesCount 4 and no
                // frames, the tracks of the next list start at bone 4. The duration has to be read
                // before this key for the test to see it.
                if (duration == 0) boneBase += bonesCount;
            }
        }
        // A list without frames adds no tracks, whatever its "Frames" says.
        if (frames.empty()) continue;
        if (static_cast<int>(frames.size()) != framesCount) {
            if (console) console->Printf("%s: frame lists do not match Frames.", path);
            return false;
        }
        animation.duration = duration;
        // Turns frames of bones into tracks of keyframes: 3 frames of 2 bones give 2 tracks with 3
        // keyframes each. times runs parallel to frames.
        for (int b = 0; b < bonesCount; ++b) {
            AnimTrackDef track;
            track.boneId = boneBase;
            for (size_t f = 0; f < frames.size(); ++f) {
                AnimKeyframeDef key;
                key.time = times[f];
                RelativeTransform(frames[f].data(), b, &key.translation, &key.rotation);
                track.keyframes.push_back(key);
            }
            animation.tracks.push_back(std::move(track));
            ++boneBase;
        }
    }
    *pAnimId = target->AddAnimation(animation);
    return *pAnimId >= 0;
}
